#include "platform/Platform.h"
#include <dlfcn.h>
#include <unistd.h>

namespace orv::platform
{
namespace
{
    juce::File& moduleFileOverride()
    {
        static juce::File file;
        return file;
    }

    void moduleAnchor() {}
}

juce::File getModuleFile()
{
    if (moduleFileOverride() != juce::File())
        return moduleFileOverride();

    Dl_info info {};
    // dli_fname is the path the module was loaded by, relative when the host
    // (or a test runner) gave a relative one.
    if (dladdr (reinterpret_cast<void*> (&moduleAnchor), &info) != 0 && info.dli_fname != nullptr)
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (info.dli_fname));

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::File getBundleResourcesFolder()
{
    return getModuleFile().getParentDirectory().getSiblingFile ("Resources");
}

juce::File getLocalAppDataFolder()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (xdg.isNotEmpty() && juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
}

juce::File getDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

bool hasDesktopFileDialog()
{
    const auto path = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

    // Folders named relative to the working directory (which a host sets as
    // it likes) are not looked in.
    for (const auto& folder : path)
        if (juce::File::isAbsolutePath (folder))
            for (const auto* program : { "zenity", "kdialog" })
                if (const auto file = juce::File (folder).getChildFile (program);
                    file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0)
                    return true;

    return false;
}

juce::String asFolderRelative (const juce::String& fileName)
{
    return "./" + fileName;
}

bool moveToTrash (const juce::File& file)
{
    if (! file.exists())
        return true;

    // The desktop's trash folder, as the framework finds it; the name in the
    // trash is made here so that a name starting with "~" stays inside it.
    juce::File trash ("~/.Trash");

    if (! trash.isDirectory())
        trash = "~/.local/share/Trash/files";

    if (trash.isDirectory()
         && file.moveFileTo (trash.getNonexistentChildFile (asFolderRelative (file.getFileNameWithoutExtension()),
                                                            file.getFileExtension()))
         && ! file.exists())
        return true;

    return file.isDirectory() ? file.deleteRecursively() : file.deleteFile();
}

juce::File getUnusedChildFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix)
{
    const auto isUnused = [] (const juce::File& file) { return ! file.exists() && ! file.isSymbolicLink(); };
    auto file = folder.getNonexistentChildFile (prefix, suffix, false);

    // Past a link that leads nowhere, on in the framework's way of numbering.
    const auto separator = juce::CharacterFunctions::isDigit (prefix.getLastCharacter()) ? "_" : "";

    for (int number = 2; ! isUnused (file); ++number)
        file = folder.getChildFile (prefix + separator + juce::String (number) + suffix);

    return file;
}

int getProcessId()
{
    return (int) ::getpid();
}

void setModuleFileOverride (const juce::File& file)
{
    moduleFileOverride() = file;
}
}
