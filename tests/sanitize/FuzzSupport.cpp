#include "FuzzSupport.h"
#include "support/ScopedEnvironment.h"
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzz
{
MemoryFile::MemoryFile()
    : fd (memfd_create ("orvi-fuzz-input", 0))
{
    if (fd < 0)
        std::abort();

    file = juce::File ("/proc/self/fd/" + juce::String (fd));
}

MemoryFile::~MemoryFile() { ::close (fd); }

void MemoryFile::write (const void* data, size_t size)
{
    if (::ftruncate (fd, 0) != 0 || (size > 0 && ::pwrite (fd, data, size, 0) != (ssize_t) size))
        std::abort();
}

namespace
{
void appendLittleEndian (juce::MemoryOutputStream& out, uint64_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        out.writeByte ((char) (value >> (8 * i)));
}
} // namespace

juce::MemoryBlock makeStoredContainer (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::MemoryOutputStream out;
    out.write ("ORVRES\0\0", 8);
    appendLittleEndian (out, ResourceHeader::currentMajorVersion, 2);
    appendLittleEndian (out, 0, 2);
    appendLittleEndian (out, entries.size(), 4);

    auto offset = (uint64_t) (ResourceHeader::size + entries.size() * ResourceEntry::size);

    for (const auto& [name, data] : entries)
    {
        char field[ResourceEntry::nameSize] {};
        name.copyToUTF8 (field, sizeof (field));
        out.write (field, sizeof (field));
        appendLittleEndian (out, 0, 4);   // type
        appendLittleEndian (out, 0, 4);   // flags: stored as it is
        appendLittleEndian (out, offset, 8);
        appendLittleEndian (out, data.getSize(), 8);
        appendLittleEndian (out, data.getSize(), 8);
        offset += data.getSize();
    }

    for (const auto& entry : entries)
        out.write (entry.second.getData(), entry.second.getSize());

    return out.getMemoryBlock();
}

void startJuce()
{
    // The framework keeps the objects it deletes at shutdown in a static list
    // made on first use. Made here, before the runtime, the list outlives the
    // shutdown that empties it when the process ends.
    struct FirstOfTheList : juce::DeletedAtShutdown {};
    delete new FirstOfTheList();

    static juce::ScopedJuceInitialiser_GUI runtime;
}

void usePrivateUserFolders()
{
    static const PrivateUserFolders folders;
}
} // namespace fuzz
