/*
 * Reads a VST3 module's plug-in factory by loading the bundle's Linux binary with dlopen, outside
 * JUCE's hosting. ModuleHandle loads the library, calls its ModuleEntry and later its ModuleExit,
 * and hands out the factory; ComPtr releases each interface obtained from that factory.
 * readFactoryInfo collects the factory's own details and notes which factory interfaces it answers
 * to. For every class it takes the richest class info available and stores the class ID as bytes
 * and four words through setClassId.
 */
#include "FactoryInfo.h"
#include <pluginterfaces/base/ipluginbase.h>
#include <dlfcn.h>

namespace orv::host
{
    namespace
    {
        using namespace Steinberg;

        juce::String fromUtf16 (const char16* text)
        {
            // VST3 strings are 16-bit UTF-16 code units; the cast only relabels the pointer type
            // for JUCE's UTF-16 reader.
            return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
        }

        void setClassId (FactoryClass& cls, const TUID cid)
        {
            for (size_t i = 0; i < 16; ++i)
                cls.classId[i] = static_cast<juce::uint8> (cid[i]);

            // classId keeps the raw 16 bytes; classIdWords rebuilds the four 32-bit words so they
            // equal the words INLINE_UID takes for that identifier, the form componentAnswersTo
            // accepts. The last two words are big-endian in both layouts.
            const auto* b = cls.classId.data();
            auto be = [] (const juce::uint8* p) { return juce::ByteOrder::bigEndianInt (p); };
           #if COM_COMPATIBLE
            // Windows layout: first word little-endian, second word as two little-endian halves.
            cls.classIdWords[0] = juce::ByteOrder::littleEndianInt (b);
            cls.classIdWords[1] = ((juce::uint32) juce::ByteOrder::littleEndianShort (b + 4) << 16)
                                  | juce::ByteOrder::littleEndianShort (b + 6);
           #else
            cls.classIdWords[0] = be (b);
            cls.classIdWords[1] = be (b + 4);
           #endif
            cls.classIdWords[2] = be (b + 8);
            cls.classIdWords[3] = be (b + 12);
        }

        // Keeps the module entered for as long as the factory is used.
        struct ModuleHandle
        {
            // RTLD_NOW resolves all symbols at load time, so a module with unresolved references
            // fails here and dlerror explains why; RTLD_LOCAL keeps its symbols out of the global
            // namespace.
            explicit ModuleHandle (const juce::File& binary)
                : handle (dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL))
            {
                if (handle == nullptr)
                    return;

                using EntryFn = bool (*) (void*);
                // ModuleEntry receives the library handle; when the symbol is missing or returns
                // false, entered stays false and getFactory refuses to look up the factory.
                if (auto* entry = reinterpret_cast<EntryFn> (dlsym (handle, "ModuleEntry")))
                    entered = entry (handle);
            }

            ~ModuleHandle()
            {
                if (handle == nullptr)
                    return;

                using ExitFn = bool (*)();
                // ModuleExit runs only after a successful ModuleEntry, and always before dlclose
                // unmaps the code.
                if (entered)
                    if (auto* exitFn = reinterpret_cast<ExitFn> (dlsym (handle, "ModuleExit")))
                        exitFn();

                dlclose (handle);
            }

            IPluginFactory* getFactory() const
            {
                using FactoryFn = IPluginFactory* (PLUGIN_API*)();
                auto* fn = handle != nullptr && entered ? reinterpret_cast<FactoryFn> (dlsym (handle, "GetPluginFactory")) : nullptr;
                return fn != nullptr ? fn() : nullptr;
            }

            void* handle = nullptr;
            bool entered = false;
        };

        template <typename Interface>
        struct ComPtr
        {
            // Releases the one reference held in ptr when the wrapper goes out of scope.
            ~ComPtr() { if (ptr != nullptr) ptr->release(); }
            Interface* ptr = nullptr;
        };
    }

    juce::File getModuleBinary (const juce::File& bundle)
    {
        // Only the x86_64 Linux layout is searched: Name.vst3 maps to
        // Name.vst3/Contents/x86_64-linux/Name.so.
        return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    }

    juce::String fourCharCode (juce::uint32 word)
    {
        juce::String text;

        // Bytes are read from the most significant down, so 0x41424344 gives "ABCD"; any byte
        // outside printable ASCII makes the whole result empty.
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            const auto c = (char) ((word >> shift) & 0xff);
            if (c < 0x20 || c > 0x7e)
                return {};
            text << c;
        }

        return text;
    }

    juce::String formatClassId (const FactoryClass& cls)
    {
        juce::StringArray words;
        for (auto w : cls.classIdWords)
            words.add (juce::String::toHexString ((juce::int64) w).paddedLeft ('0', 8).toUpperCase());
        return words.joinIntoString (" ");
    }

    bool readFactoryInfo (const juce::File& bundle, FactoryInfo& info, juce::String& error)
    {
        const auto binary = getModuleBinary (bundle);

        if (! binary.existsAsFile())
        {
            error = bundle.getFullPathName() + " holds no module " + binary.getFileName() + " for x86_64-linux";
            return false;
        }

        // Declared before every ComPtr, so all interfaces are destroyed and released before
        // ModuleExit and dlclose run in this object's destructor.
        ModuleHandle module (binary);

        if (module.handle == nullptr)
        {
            error = "Cannot load " + binary.getFullPathName() + ": " + juce::String (dlerror());
            return false;
        }

        ComPtr<IPluginFactory> factory { module.getFactory() };

        if (factory.ptr == nullptr)
        {
            error = binary.getFullPathName() + " is not a VST3 module (no plug-in factory)";
            return false;
        }

        // info is reset before filling, so any field the factory does not report stays at its
        // default.
        info = {};
        PFactoryInfo factoryInfo;
        if (factory.ptr->getFactoryInfo (&factoryInfo) == kResultOk)
        {
            info.vendor = juce::String (juce::CharPointer_UTF8 (factoryInfo.vendor));
            info.url    = juce::String (juce::CharPointer_UTF8 (factoryInfo.url));
            info.email  = juce::String (juce::CharPointer_UTF8 (factoryInfo.email));
            info.flags  = factoryInfo.flags;
        }

        ComPtr<IPluginFactory2> factory2;
        ComPtr<IPluginFactory3> factory3;
        // IPluginFactory is listed unconditionally because the module already returned one; the
        // newer interfaces are listed only when queryInterface succeeds with a non-null pointer.
        info.interfaces.add ("IPluginFactory");
        if (factory.ptr->queryInterface (IPluginFactory2_iid, (void**) &factory2.ptr) == kResultOk && factory2.ptr != nullptr)
            info.interfaces.add ("IPluginFactory2");
        if (factory.ptr->queryInterface (IPluginFactory3_iid, (void**) &factory3.ptr) == kResultOk && factory3.ptr != nullptr)
            info.interfaces.add ("IPluginFactory3");

        for (int32 i = 0; i < factory.ptr->countClasses(); ++i)
        {
            FactoryClass cls;

            // Class info comes from the newest interface that answers for this index: Unicode info
            // from IPluginFactory3 first, then IPluginFactory2, then plain IPluginFactory.
            if (factory3.ptr != nullptr)
            {
                PClassInfoW w;
                if (factory3.ptr->getClassInfoUnicode (i, &w) == kResultOk)
                {
                    cls.name = fromUtf16 (w.name);
                    cls.category = juce::String (juce::CharPointer_UTF8 (w.category));
                    cls.subCategories = juce::String (juce::CharPointer_UTF8 (w.subCategories));
                    cls.vendor = fromUtf16 (w.vendor);
                    cls.version = fromUtf16 (w.version);
                    cls.sdkVersion = fromUtf16 (w.sdkVersion);
                    cls.cardinality = w.cardinality;
                    cls.classFlags = w.classFlags;
                    cls.hasExtendedInfo = true;
                    setClassId (cls, w.cid);
                }
            }

            if (! cls.hasExtendedInfo && factory2.ptr != nullptr)
            {
                PClassInfo2 c2;
                if (factory2.ptr->getClassInfo2 (i, &c2) == kResultOk)
                {
                    cls.name = juce::String (juce::CharPointer_UTF8 (c2.name));
                    cls.category = juce::String (juce::CharPointer_UTF8 (c2.category));
                    cls.subCategories = juce::String (juce::CharPointer_UTF8 (c2.subCategories));
                    cls.vendor = juce::String (juce::CharPointer_UTF8 (c2.vendor));
                    cls.version = juce::String (juce::CharPointer_UTF8 (c2.version));
                    cls.sdkVersion = juce::String (juce::CharPointer_UTF8 (c2.sdkVersion));
                    cls.cardinality = c2.cardinality;
                    cls.classFlags = c2.classFlags;
                    cls.hasExtendedInfo = true;
                    setClassId (cls, c2.cid);
                }
            }

            // Plain PClassInfo has no vendor, version, sub-categories, SDK version or flags, so
            // those stay empty and hasExtendedInfo stays false; a class is skipped only when even
            // this call fails.
            if (! cls.hasExtendedInfo)
            {
                PClassInfo c;
                if (factory.ptr->getClassInfo (i, &c) != kResultOk)
                    continue;
                cls.name = juce::String (juce::CharPointer_UTF8 (c.name));
                cls.category = juce::String (juce::CharPointer_UTF8 (c.category));
                cls.cardinality = c.cardinality;
                setClassId (cls, c.cid);
            }

            info.classes.push_back (cls);
        }

        return true;
    }
}
