/*
 * Exercises the .orv resource container from both sides: writeResourceFile builds a file from
 * named inputs by way of a temporary file beside the target, and ResourceFile opens it, checks its
 * header and entry table, and serves entries by name through readEntry, copyEntry, hasEntry,
 * loadImage and verifySignature. The helpers at the top build headers and containers byte by byte,
 * with a 16-byte header (magic, two 16-bit versions, a 32-bit entry count) followed by 96-byte
 * records, so the hostile tests can patch single fields in place. Tests run from round trips
 * through failed writes, open errors, damaged tables, the keystream cipher and signatures to image
 * decoding. Many checks compare exact message texts, so a changed message in the reader or writer
 * must be changed here too.
 */
#include <gtest/gtest.h>
#include "presets/ResourceFile.h"
#include "tools/orvsign/ContainerSigner.h"
#include "tools/orvsign/TestKeys.h"
#include "support/BankFiles.h"
#include "support/SpecialFiles.h"
#include "unit/Unprivileged.h"
#include <juce_graphics/juce_graphics.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

namespace
{
using orvsign::testkeys::firstPrivate;
using orvsign::testkeys::firstPublic;
using orvsign::testkeys::secondPublic;
using bankfiles::bytesOf;
using bankfiles::randomBytes;
using bankfiles::tempFileFor;

// Fields go in the order name, type, data; the type defaults to 0, and the round trip expects each
// type back unchanged in its entry.
ResourceInput input (const juce::String& name, const juce::MemoryBlock& data, int type = 0) { return { name, type, data }; }

juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // A failed write is reported but does not stop the test; the file is returned either way so a
    // call can be passed straight into open.
    EXPECT_TRUE (bankfiles::writeFileBytes (file, bytes)) << file.getFullPathName();
    return file;
}

// Header bytes: magic, versions and entry count.
juce::MemoryBlock header (uint16_t major, uint16_t minor, uint32_t count)
{
    juce::MemoryOutputStream out;
    // The magic is six letters padded with two zero bytes to fill the first 8 bytes of the header.
    out.write ("ORVRES\0\0", 8);
    // Versions and count follow little-endian at bytes 8, 10 and 12, ending the header at 16
    // bytes, so header (1, 0, 0) alone is a complete empty container.
    orvsign::appendLittleEndian (out, major, 2);
    orvsign::appendLittleEndian (out, minor, 2);
    orvsign::appendLittleEndian (out, count, 4);
    return out.getMemoryBlock();
}

juce::MemoryBlock container (const juce::Array<orvsign::Entry>& entries, bool sign = false,
                             const juce::String& privateKey = firstPrivate)
{
    // A fixed seed makes every built container, signed or enciphered, the same bytes on each run.
    juce::Random random (42);
    return orvsign::buildContainer (entries, privateKey, sign, random);
}

orvsign::Entry entry (const juce::String& name, const juce::String& text, bool compress = true, bool encipher = false)
{
    // Type 0, compressed unless told otherwise, and not enciphered unless asked.
    return { name, 0, bytesOf (text), compress, encipher };
}
} // namespace

//==============================================================================
TEST (ResourceFileWriter, RoundTripKeepsEveryEntryInOrder)
{
    TempFolder dir;
    const auto target = dir.file ("bank.orv");
    const juce::Array<ResourceInput> inputs {
        input ("__PRESET_META__", bytesOf ("{\"display_name\": \"B\"}"), 2),
        input ("empty", {}, 5),
        input ("noise", randomBytes (70000, 1), 7),
        input ("dup", bytesOf ("first")),
        input ("dup", bytesOf ("second")),
    };

    juce::String error;
    ASSERT_TRUE (writeResourceFile (target, inputs, error)) << error;
    EXPECT_TRUE (error.isEmpty());
    // After a successful write the temporary file beside the target must be gone.
    EXPECT_FALSE (tempFileFor (dir.file ("bank.orv")).exists());

    ResourceFile reader;
    ASSERT_TRUE (reader.open (target, error)) << error;
    ASSERT_EQ (reader.getEntries().size(), inputs.size());

    // Data starts right after the table: for these five inputs 16 + 96 × 5 = 496, and each later
    // entry starts where the previous stored block ends, so the expected offset grows by each
    // storedSize.
    auto expectedOffset = (uint64_t) (16 + 96 * inputs.size());
    for (int i = 0; i < inputs.size(); ++i)
    {
        const auto& e = reader.getEntries().getReference (i);
        EXPECT_TRUE (e.hasName (inputs[i].name));
        EXPECT_EQ (e.type, (uint32_t) inputs[i].type);
        // Flag 1 marks gzip data; the writer compresses every input, which is why even the empty
        // one has a nonzero stored size.
        EXPECT_EQ (e.flags, 1u);
        EXPECT_EQ (e.dataOffset, expectedOffset);
        EXPECT_EQ (e.uncompressedSize, inputs[i].data.getSize());
        EXPECT_GT (e.storedSize, 0u) << "even empty data is stored as a gzip stream";
        expectedOffset += e.storedSize;
    }
    // The file ends exactly after the last stored block, with nothing trailing.
    EXPECT_EQ ((juce::int64) expectedOffset, target.getSize());

    // Only the first three inputs are looked up by name; the two "dup" inputs share one name.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (reader.readEntry (inputs[i].name, {}), inputs[i].data) << inputs[i].name;

    // Of two entries with the same name, a lookup returns the first written.
    EXPECT_EQ (reader.readEntry ("dup", {}), bytesOf ("first"));
}

// Small blocks and large ones (compressed in parts on several threads) are
// each one gzip member at maximum compression that inflates to the content,
// also for another reader than the product's own.
TEST (ResourceFileWriter, GzipLevelNineStream)
{
    // 150000 quoted names make several megabytes of text, enough to take the writer's path that
    // compresses in parts; the mixed block puts incompressible random bytes between the
    // compressible runs.
    juce::MemoryOutputStream names;
    for (int i = 0; i < 150000; ++i)
        names << "\"Preset " << i << "\", ";
    juce::MemoryOutputStream mixed;
    mixed << names.getMemoryBlock() << randomBytes (600000, 3) << bytesOf (juce::String::repeatedString ("abc", 300000));

    for (const auto& content : { bytesOf (juce::String::repeatedString ("abc", 1000)), names.getMemoryBlock(),
                                 mixed.getMemoryBlock() })
    {
        SCOPED_TRACE (content.getSize());
        juce::MemoryBlock compressed;
        ASSERT_TRUE (gzipResourceData (content, compressed));
        const auto* b = static_cast<const uint8_t*> (compressed.getData());
        // Bytes 0 and 1 are the gzip magic and byte 8 is the XFL field, where 2 means maximum
        // compression.
        EXPECT_EQ (b[0], 0x1f);
        EXPECT_EQ (b[1], 0x8b);
        EXPECT_EQ (b[8], 2) << "gzip XFL: maximum compression";
        EXPECT_LT (compressed.getSize(), content.getSize());

        // Inflating with the framework's own gzip reader, not ResourceFile, shows the result is a
        // standard gzip stream rather than something only the product's reader accepts.
        juce::MemoryInputStream in (compressed, false);
        juce::GZIPDecompressorInputStream gunzip (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
        juce::MemoryBlock inflated;
        gunzip.readIntoMemoryBlock (inflated);
        EXPECT_TRUE (inflated == content);

        TempFolder dir;
        juce::String error;
        // The same content is then written as an entry and read back through the product's reader.
        ASSERT_TRUE (writeResourceFile (dir.file ("big.orv"), { input ("big", content) }, error)) << error;
        ResourceFile reader;
        ASSERT_TRUE (reader.open (dir.file ("big.orv"), error)) << error;
        EXPECT_TRUE (reader.readEntry ("big", {}) == content);
    }
}

TEST (ResourceFileWriter, EmptyListAndLongNames)
{
    TempFolder dir;
    juce::String error;
    ResourceFile reader;

    ASSERT_TRUE (writeResourceFile (dir.file ("empty.orv"), {}, error));
    // No inputs give only the 16-byte header with a count of 0.
    EXPECT_EQ (dir.file ("empty.orv").getSize(), 16);
    ASSERT_TRUE (reader.open (dir.file ("empty.orv"), error));
    EXPECT_TRUE (reader.getEntries().isEmpty());

    // A 70-character name is stored cut to 63 characters: the full name then finds nothing and the
    // first 63 characters find the entry.
    const auto longName = juce::String::repeatedString ("n", 70);
    ASSERT_TRUE (writeResourceFile (dir.file ("long.orv"), { input (longName, bytesOf ("x")) }, error));
    ASSERT_TRUE (reader.open (dir.file ("long.orv"), error));
    EXPECT_TRUE (reader.readEntry (longName, {}).isEmpty());
    EXPECT_EQ (reader.readEntry (longName.substring (0, 63), {}), bytesOf ("x"));
}

TEST (ResourceFileWriter, ReplacesTargetAndIgnoresStaleTemporaryFile)
{
    // The temporary file lies beside the target, also for a name that starts
    // with "~" (never in a home or the working folder), differs from a
    // target that is itself named *.tmp, and stays within the length a file
    // name may have however long the target's name is.
    const juce::String longNames[] { juce::String::repeatedString ("n", 247) + ".orv",
                                     "a" + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x82\xac"), 83) + ".orv" };
    // Besides plain names these cover names starting with "~", a target that itself ends in .tmp,
    // and two long names of 247 + 4 = 251 bytes and 1 + 83 × 3 + 4 = 254 bytes in UTF-8, which
    // leave the temporary file no room to simply add a suffix.
    const juce::String targets[] { "My_Presets.orv", "~.orv", "~root.orv", "odd.tmp", longNames[0], longNames[1] };

    for (const auto& name : targets)
    {
        SCOPED_TRACE (name.toStdString());
        TempFolder dir;
        const juce::File target (dir().getFullPathName() + "/" + name);
        const auto temporary = tempFileFor (target);
        // A stale temporary file of 100000 random bytes sits where the writer will put its own;
        // the write must still succeed and leave no trace of it.
        writeBytes (target, bytesOf ("old contents"));
        writeBytes (temporary, randomBytes (100000, 2));
        ASSERT_TRUE (temporary.existsAsFile());

        juce::String error;
        ASSERT_TRUE (writeResourceFile (target, { input ("a", bytesOf ("new")) }, error)) << error;
        EXPECT_FALSE (temporary.exists());
        // Exactly one file remains in the folder: the target, holding the new content.
        EXPECT_EQ (dir().getNumberOfChildFiles (juce::File::findFiles), 1);

        ResourceFile reader;
        ASSERT_TRUE (reader.open (target, error));
        EXPECT_EQ (reader.readEntry ("a", {}), bytesOf ("new"));
    }
}

// Entries copied from another container go in exactly as it stores them
// (bytes, flags, sizes), between entries written anew; copying from a file
// that another program replaced or rewrote since its table was read fails
// and leaves the target as it was.
TEST (ResourceFileWriter, CopiedEntriesComeAsStoredFromTheFileAsItsTableWasRead)
{
    TempFolder dir;
    const auto source = writeBytes (dir.file ("source.orv"),
                                    container ({ entry ("a", "first"), entry ("b", "second", false), entry ("c", "third") }));
    const auto target = dir.file ("target.orv");

    // Reads an entry's stored block straight from disk by its offset and stored size, skipping
    // decompression, so copied blocks can be compared byte for byte.
    const auto storedBytes = [] (const juce::File& file, const ResourceEntry& e)
    {
        juce::MemoryBlock whole;
        file.loadFileAsData (whole);
        return juce::MemoryBlock (static_cast<const char*> (whole.getData()) + e.dataOffset, (size_t) e.storedSize);
    };

    const auto copyAll = [&] (juce::String& error)
    {
        ResourceFile reader;
        // Slots 1 and 2 are empty placeholders that copyEntry fills with the renamed source entry;
        // the order of the inputs sets the order of entries in the target.
        juce::Array<ResourceInput> inputs { input ("new", bytesOf ("anew")), {}, {}, input ("last", bytesOf ("end")) };
        if (! reader.open (source, error) || ! reader.copyEntry ("c", "C", inputs.getReference (1))
            || ! reader.copyEntry ("b", "B", inputs.getReference (2)))
            return false;
        // A copy of a missing name returns false and leaves the slot as it was, which the name
        // checks below confirm for slot 1 still holding "C".
        EXPECT_FALSE (reader.copyEntry ("missing", "M", inputs.getReference (1)));
        return writeResourceFile (target, inputs, error);
    };

    juce::String error;
    ASSERT_TRUE (copyAll (error)) << error;

    ResourceFile from, to;
    ASSERT_TRUE (from.open (source, error) && to.open (target, error)) << error;
    const juce::StringArray names { "new", "C", "B", "last" };
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE (to.getEntries()[i].hasName (names[i])) << i;
    // "C" at index 1 came from "c" at index 2, and "B" at index 2 from "b" at index 1; "b" was
    // stored uncompressed, so its flags must carry over rather than become 1.
    for (const auto& [copied, original] : { std::pair { 1, 2 }, std::pair { 2, 1 } })
    {
        const auto& got = to.getEntries().getReference (copied);
        const auto& was = from.getEntries().getReference (original);
        EXPECT_EQ (got.flags, was.flags);
        EXPECT_EQ (got.uncompressedSize, was.uncompressedSize);
        EXPECT_EQ (storedBytes (target, got), storedBytes (source, was));
    }
    EXPECT_EQ (to.readEntry ("C", {}), bytesOf ("third"));
    EXPECT_EQ (to.readEntry ("B", {}), bytesOf ("second"));
    EXPECT_EQ (to.readEntry ("last", {}), bytesOf ("end"));

    // Another program's version in place of the source, or the source
    // rewritten in place, after its table was read: refused.
    const auto before = bankfiles::fileBytes (target);
    struct Change { const char* what; std::function<void()> apply; };
    const Change changes[] {
        { "replaced", [&] { writeBytes (dir.file ("other.orv"), container ({ entry ("c", "theirs") }));
                            ASSERT_TRUE (dir.file ("other.orv").moveFileTo (source)); } },
        { "rewritten in place", [&] { juce::FileOutputStream out (source);
                                      ASSERT_TRUE (out.openedOk());
                                      out.setPosition (source.getSize() - 1);
                                      out.writeByte (0x55); } },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        // The source is rebuilt on each pass because the previous change spoiled it.
        writeBytes (source, container ({ entry ("a", "first"), entry ("b", "second", false), entry ("c", "third") }));
        ResourceFile reader;
        juce::Array<ResourceInput> inputs { {}, input ("x", bytesOf ("y")) };
        // The copy is recorded before the change is applied, so the change can only be caught when
        // the writer reads the copied bytes.
        ASSERT_TRUE (reader.open (source, error) && reader.copyEntry ("c", "C", inputs.getReference (0))) << error;
        change.apply();

        error.clear();
        EXPECT_FALSE (writeResourceFile (target, inputs, error));
        EXPECT_EQ (error, source.getFullPathName().quoted() + " was changed by another program while it was copied.");
        EXPECT_EQ (bankfiles::fileBytes (target), before);
        EXPECT_FALSE (tempFileFor (target).exists());
    }
}

//==============================================================================
// Failed writes: the message, and the previous file untouched.
TEST (ResourceFileWriter, UnwritableFolderKeepsTarget)
{
    TempFolder dir;
    const auto target = dir.file ("bank.orv");
    writeBytes (target, bytesOf ("previous"));
    // A read-only folder stops the temporary file from being created beside the target.
    dir().setReadOnly (true);

    // Root ignores permission bits, so the write is tried without root privileges for the refusal
    // to happen.
    runWithoutRootPrivileges ([&]
    {
        juce::String error;
        EXPECT_FALSE (writeResourceFile (target, { input ("a", bytesOf ("x")) }, error));
        EXPECT_EQ (error, bankfiles::cannotSave (target, "permission denied"));
        EXPECT_EQ (target.loadFileAsString(), "previous");
    });
}

TEST (ResourceFileWriter, FileSizeLimitKeepsTargetAndRemovesTemporaryFile)
{
    // A limit of 20000 bytes, met by one large entry in the middle of the
    // file, or by many small ones only in the last part that the writer's
    // buffer holds back until the end.
    struct Case { const char* what; int entries; size_t entrySize; };
    // With a limit of 20000 bytes, one entry of 200000 random bytes crosses it mid-file, while 14
    // entries of 1500 bytes (21000 bytes of data plus 16 + 14 × 96 = 1360 bytes of header and
    // table) cross it only near the end.
    const Case cases[] { { "one large entry", 1, 200000 }, { "small entries", 14, 1500 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder dir;
        const auto target = dir.file ("bank.orv");
        writeBytes (target, bytesOf ("previous"));

        juce::Array<ResourceInput> inputs;
        for (int i = 0; i < c.entries; ++i)
            inputs.add (input ("noise" + juce::String (i), randomBytes (c.entrySize, 3 + i)));

        // A file-size limit makes writes fail as a full disk does.
        const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit oldLimit {};
        getrlimit (RLIMIT_FSIZE, &oldLimit);
        rlimit limit = oldLimit;
        limit.rlim_cur = 20000;
        setrlimit (RLIMIT_FSIZE, &limit);

        juce::String error;
        const auto written = writeResourceFile (target, inputs, error);

        // Limit and handler are restored before any check, so the rest of the test and later tests
        // write without the limit.
        setrlimit (RLIMIT_FSIZE, &oldLimit);
        std::signal (SIGXFSZ, oldHandler);

        EXPECT_FALSE (written);
        EXPECT_EQ (error, "Cannot save \"" + target.getFullPathName() + "\": the file is too large.");
        EXPECT_FALSE (tempFileFor (dir.file ("bank.orv")).exists());
        EXPECT_EQ (target.loadFileAsString(), "previous");
    }
}

TEST (ResourceFileWriter, FailedMoveKeepsTargetAndRemovesTemporaryFile)
{
    TempFolder dir;
    const auto target = dir.file ("bank.orv");
    target.createDirectory();                     // a non-empty folder cannot be replaced by a file
    writeBytes (target.getChildFile ("inside"), bytesOf ("keep"));

    juce::String error;
    EXPECT_FALSE (writeResourceFile (target, { input ("a", bytesOf ("x")) }, error));
    // A failed rename has its own message text, unlike the "Cannot save" form of other failures.
    EXPECT_EQ (error, "Cannot rename temp file to: " + target.getFullPathName());
    EXPECT_FALSE (tempFileFor (dir.file ("bank.orv")).exists());
    EXPECT_EQ (target.getChildFile ("inside").loadFileAsString(), "keep");
}

//==============================================================================
TEST (ResourceFileOpen, FailuresGiveTheirMessages)
{
    TempFolder dir;
    const auto path = [&] (const char* name) { return dir.file (name).getFullPathName(); };
    writeBytes (dir.file ("short.orv"), bytesOf ("ORVRE"));
    // A magic that differs in one letter, in an otherwise full-length header.
    writeBytes (dir.file ("magic.orv"), bytesOf ("ORVRAS\0\0\1\0\0\0\0\0\0\0"));
    // Major version 2 and major 0 are both refused; only major 1 opens, with any minor version as
    // a later test shows.
    writeBytes (dir.file ("v2.orv"), header (2, 0, 0));
    writeBytes (dir.file ("v0.orv"), header (0, 9, 0));
    dir.file ("folder.orv").createDirectory();

    struct Case { juce::File file; juce::String message; };
    const Case cases[] {
        { {}, "Resource file not found:\n" },
        { dir.file ("missing.orv"), "Resource file not found:\n" + path ("missing.orv") },
        { dir.file ("folder.orv"), "Resource file not found:\n" + path ("folder.orv") },
        { dir.file ("short.orv"), "Not a valid .orv resource file:\n" + path ("short.orv") },
        { dir.file ("magic.orv"), "Not a valid .orv resource file:\n" + path ("magic.orv") },
        { dir.file ("v2.orv"), "Unsupported resource file version 2.0 (expected 1.x):\n" + path ("v2.orv") },
        { dir.file ("v0.orv"), "Unsupported resource file version 0.9 (expected 1.x):\n" + path ("v0.orv") },
    };

    for (const auto& c : cases)
    {
        ResourceFile reader;
        juce::String error;
        EXPECT_FALSE (reader.open (c.file, error));
        EXPECT_EQ (error, c.message);
        // A failed open leaves the reader unloaded but still reports the file it was asked to
        // open.
        EXPECT_FALSE (reader.isLoaded());
        EXPECT_EQ (reader.getFile(), c.file);
    }
}

TEST (ResourceFileOpen, UnreadableFile)
{
    TempFolder dir;
    const auto file = writeBytes (dir.file ("locked.orv"), header (1, 0, 0));
    // Mode 0 removes all permissions, so an unprivileged open fails although the file exists and
    // is valid.
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    runWithoutRootPrivileges ([&]
    {
        ResourceFile reader;
        juce::String error;
        EXPECT_FALSE (reader.open (file, error));
        EXPECT_EQ (error, "Could not open resource file:\n" + file.getFullPathName());
    });
    // The mode is restored after the check.
    chmod (file.getFullPathName().toRawUTF8(), 0600);
}

// Only regular files are read, and opening never waits: a FIFO (where an
// open waits for a writer, maybe for ever) or a device, also reached through
// links, cannot be opened; a socket or a link that leads nowhere is no file;
// a link to a container, or a chain of links, is that container.
TEST (ResourceFileOpen, OnlyRegularFilesAreReadAndNoneIsWaitedFor)
{
    TempFolder dir;
    juce::String error;
    ASSERT_TRUE (writeResourceFile (dir.file ("real.orv"), { input ("a", bytesOf ("hello")) }, error)) << error;
    // The FIFO counts readers that open it, checked at the end to show that no open ever reached
    // it.
    const WatchedFifo fifo (dir.file ("fifo.orv"));
    ASSERT_TRUE (fifo.isMade());
    const BoundSocket socket (dir.file ("socket.orv"));
    ASSERT_TRUE (socket.isBound());
    const auto link = [&] (const char* name, const juce::String& target)
    {
        // Links are made without overwriting an existing file; "chain.orv" targets the relative
        // name "link.orv", which itself leads to the real container.
        EXPECT_TRUE (juce::File::createSymbolicLink (dir.file (name), target, false)) << name;
        return dir.file (name);
    };

    const auto path = [&] (const char* name) { return dir.file (name).getFullPathName(); };
    struct Case { juce::File file; juce::String message; };
    const Case cases[] {
        { link ("link.orv", path ("real.orv")), {} },
        { link ("chain.orv", "link.orv"), {} },
        { dir.file ("fifo.orv"), "Could not open resource file:\n" + path ("fifo.orv") },
        { link ("fifolink.orv", "fifo.orv"), "Could not open resource file:\n" + path ("fifolink.orv") },
        { dir.file ("socket.orv"), "Resource file not found:\n" + path ("socket.orv") },   // a folder, to the framework
        { link ("device.orv", "/dev/zero"), "Could not open resource file:\n" + path ("device.orv") },
        { link ("gone.orv", path ("missing.orv")), "Resource file not found:\n" + path ("gone.orv") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        ResourceFile reader;
        juce::String message;
        // Opening succeeds exactly for the cases with no expected message, and only those read
        // back "hello".
        EXPECT_EQ (reader.open (c.file, message), c.message.isEmpty());
        EXPECT_EQ (message, c.message);
        EXPECT_EQ (reader.readEntry ("a", {}) == bytesOf ("hello"), c.message.isEmpty());
    }

    EXPECT_EQ (fifo.getReadersSeen(), 0) << "a FIFO was opened for reading";
}

// A container replaced by a FIFO after its table was read (by another
// program): its entries read empty, and copying them fails, without waiting
// at the FIFO.
TEST (ResourceFileOpen, AFileReplacedByAFifoReadsEmptyWithoutWaiting)
{
    TempFolder dir;
    const auto file = dir.file ("bank.orv");
    juce::String error;
    ASSERT_TRUE (writeResourceFile (file, { input ("a", bytesOf ("hello")) }, error)) << error;
    ResourceFile reader;
    ASSERT_TRUE (reader.open (file, error)) << error;

    // The container is deleted and a FIFO made at its path after its table was read, so the reader
    // still holds entries that point into a file that is gone.
    ASSERT_TRUE (file.deleteFile());
    const WatchedFifo fifo (file);
    ASSERT_TRUE (fifo.isMade());

    EXPECT_TRUE (reader.readEntry ("a", {}).isEmpty());
    ResourceInput copied;
    // copyEntry succeeds from the table alone; the failure comes only when the writer tries to
    // read the copied bytes.
    ASSERT_TRUE (reader.copyEntry ("a", "a", copied));
    EXPECT_FALSE (writeResourceFile (dir.file ("copy.orv"), { copied }, error)) << "copied from the FIFO";
    EXPECT_EQ (fifo.getReadersSeen(), 0) << "the FIFO was opened for reading";
}

TEST (ResourceFileOpen, ReopenClearsPreviousState)
{
    TempFolder dir;
    juce::String error;
    ASSERT_TRUE (writeResourceFile (dir.file ("a.orv"), { input ("x", bytesOf ("1")) }, error));

    ResourceFile reader;
    ASSERT_TRUE (reader.open (dir.file ("a.orv"), error));
    // A failed reopen discards the previous file's table, so no stale entry can be read
    // afterwards.
    EXPECT_FALSE (reader.open (dir.file ("missing.orv"), error));
    EXPECT_TRUE (reader.getEntries().isEmpty());
    EXPECT_TRUE (reader.readEntry ("x", {}).isEmpty());
}

TEST (ResourceFileOpen, ShortHeadersAndAnyMinorVersion)
{
    TempFolder dir;
    struct Case { const char* name; juce::MemoryBlock bytes; };
    // Cut to 10 bytes the header keeps only the magic and major version; the missing minor version
    // and count read as zero, giving an open file with no entries.
    auto majorOnly = header (1, 0, 0);
    majorOnly.setSize (10);
    const Case cases[] { { "minor7.orv", header (1, 7, 0) }, { "majorOnly.orv", majorOnly } };

    for (const auto& c : cases)
    {
        ResourceFile reader;
        // The error is preset so the check shows that a successful open does not touch it.
        juce::String error = "untouched";
        ASSERT_TRUE (reader.open (writeBytes (dir.file (c.name), c.bytes), error)) << c.name;
        EXPECT_EQ (error, "untouched");
        EXPECT_TRUE (reader.getEntries().isEmpty());
        EXPECT_TRUE (reader.readEntry ("", {}).isEmpty());
        EXPECT_TRUE (reader.readEntry ("a", {}).isEmpty());
    }
}

TEST (ResourceFileOpen, NamesMatchExactly)
{
    TempFolder dir;
    juce::String error;
    ASSERT_TRUE (writeResourceFile (dir.file ("a.orv"), { input ("Font", bytesOf ("f")) }, error));
    ResourceFile reader;
    ASSERT_TRUE (reader.open (dir.file ("a.orv"), error));
    EXPECT_EQ (reader.readEntry ("Font", {}), bytesOf ("f"));
    // Matching is case-sensitive and takes no prefixes.
    EXPECT_TRUE (reader.readEntry ("font", {}).isEmpty());
    EXPECT_TRUE (reader.readEntry ("Fon", {}).isEmpty());
    // A reader that never opened anything returns empty data rather than failing in another way.
    EXPECT_TRUE (ResourceFile().readEntry ("Font", {}).isEmpty()) << "not loaded";
}

//==============================================================================
// Hostile tables: nothing read past the file, nothing allocated it cannot hold.
TEST (ResourceFileHostile, TableLargerThanFileFailsOpen)
{
    TempFolder dir;
    // One 96-byte record follows the header, so even a count of 2 needs 16 + 2 × 96 = 208 bytes
    // where the file holds 112; the largest count would claim about 412 GB of table, which must be
    // refused by comparing with the file's size rather than by allocating.
    const juce::uint32 counts[] { 2, 1000, 0xffffffffu };
    for (auto count : counts)
    {
        auto bytes = header (1, 0, count);
        bytes.append (juce::MemoryBlock (96, true).getData(), 96);
        ResourceFile reader;
        juce::String error;
        EXPECT_FALSE (reader.open (writeBytes (dir.file ("big.orv"), bytes), error)) << count;
        EXPECT_EQ (error, "Damaged .orv resource file (entry table runs past its end):\n"
                              + dir.file ("big.orv").getFullPathName());
        EXPECT_TRUE (reader.getEntries().isEmpty());
    }
}

// Data lies after the entry table. A whole record that puts an entry's data
// inside the header or the table cannot come from any writer: the file is
// damaged. An empty entry's block lies nowhere, so its offset is never
// damage (other writers give 0). A record of nothing but zeros (no name, no
// data) is no entry: the check is made as the table is read, so a table of
// millions of zero records (a sparse file) is refused at its first one.
TEST (ResourceFileHostile, DataInsideTheHeaderOrTableIsDamage)
{
    TempFolder dir;
    const auto good = container ({ entry ("a", "x"), entry ("b", "y"), entry ("c", "z"), entry ("empty", "", false) });
    // With four records the table ends at 16 + 4 × 96 = 400, the first byte where data may begin.
    constexpr uint64_t tableEnd = 16 + 4 * 96;
    const auto inside = "an entry's data lies inside its header or entry table";

    struct Case { int record; uint64_t offset; const char* damage; };
    // Offsets 0, 15, 16 and 399 fall in the header or table and are damage, 400 and 401 are
    // accepted, and record 3 is the empty entry, whose offset is never checked.
    const Case cases[] {
        { 0, 0, inside }, { 2, 15, inside }, { 1, 16, inside }, { 1, tableEnd - 1, inside },
        { 2, tableEnd, nullptr }, { 0, tableEnd + 1, nullptr },
        { 3, 0, nullptr }, { 3, 16, nullptr }, { 3, tableEnd - 1, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("record " + juce::String (c.record) + " at " + juce::String ((juce::int64) c.offset));
        auto bytes = good;
        // A record starts 16 + 96 × index bytes into the file, and its data offset is the 8
        // little-endian bytes at 72 within it.
        auto* record = static_cast<uint8_t*> (bytes.getData()) + 16 + 96 * c.record;
        for (int i = 0; i < 8; ++i)
            record[72 + i] = (uint8_t) (c.offset >> (8 * i));

        ResourceFile reader;
        juce::String error;
        const auto file = writeBytes (dir.file ("t.orv"), bytes);
        EXPECT_EQ (reader.open (file, error), c.damage == nullptr) << error;

        if (c.damage != nullptr)
        {
            EXPECT_EQ (error, "Damaged .orv resource file (" + juce::String (c.damage) + "):\n" + file.getFullPathName());
            EXPECT_TRUE (reader.getEntries().isEmpty());
        }
        else
        {
            EXPECT_TRUE (reader.readEntry ("b", {}) == bytesOf ("y"));
            EXPECT_TRUE (reader.readEntry ("empty", {}).isEmpty());
            // An empty entry still exists for hasEntry although reading it gives no bytes.
            EXPECT_TRUE (reader.hasEntry ("empty"));
        }
    }

    // A record of zeros among real ones.
    auto blank = good;
    // Record 3, the empty entry, is zeroed entirely, so it has neither name nor data.
    std::memset (static_cast<uint8_t*> (blank.getData()) + 16 + 96 * 3, 0, 96);
    ResourceFile reader;
    juce::String error;
    EXPECT_FALSE (reader.open (writeBytes (dir.file ("blank.orv"), blank), error));
    EXPECT_EQ (error, "Damaged .orv resource file (an entry record is blank):\n" + dir.file ("blank.orv").getFullPathName());

    // A million records, zeros after the first thousand, taking no space on disk.
    const auto sparse = dir.file ("sparse.orv");
    // The helper writes a table claiming a million records with only the first thousand filled;
    // opening must stop at record 1000 instead of reading the rest.
    ASSERT_TRUE (bankfiles::writeClaimingTable (sparse, 1000 * 1000, 1000));
    EXPECT_FALSE (reader.open (sparse, error));
    EXPECT_EQ (error, "Damaged .orv resource file (an entry record is blank):\n" + sparse.getFullPathName());
    EXPECT_TRUE (reader.getEntries().isEmpty());
}

TEST (ResourceFileHostile, CutRecordReadsMissingFieldsAsZero)
{
    TempFolder dir;
    auto bytes = header (1, 0, 1);
    // The record stops 8 bytes in, so everything after the name, offset and sizes included, reads
    // as zero; a stored size of 0 makes it an empty entry whose offset of 0 is not damage.
    bytes.append ("abc\0\0\0\0\0", 8);   // the record ends inside its name
    ResourceFile reader;
    juce::String error;
    ASSERT_TRUE (reader.open (writeBytes (dir.file ("cut.orv"), bytes), error));
    ASSERT_EQ (reader.getEntries().size(), 1);
    EXPECT_TRUE (reader.getEntries()[0].hasName ("abc"));
    EXPECT_EQ (reader.getEntries()[0].storedSize, 0u);
    EXPECT_TRUE (reader.readEntry ("abc", {}).isEmpty());
}

TEST (ResourceFileHostile, DataOutsideTheFileReadsEmpty)
{
    TempFolder dir;
    const auto good = container ({ entry ("a", "hello", false) });
    // The single uncompressed 5-byte entry has its data at 16 + 96 = 112, right after its one
    // record.
    const auto fileSize = (uint64_t) good.getSize();

    struct Case { uint64_t offset, size; bool readable; };
    // A size of 6 reads one byte past the end; offsets at or beyond the file's size read nothing;
    // the largest size could be held by no memory; and an offset 2 below the maximum plus 5 wraps
    // around to 2.
    const Case cases[] {
        { 112, 5, true },
        { 112, 6, false },                     // one byte missing at the end
        { fileSize, 0, false },
        { fileSize + 1, 0, false },
        { 112, ~(uint64_t) 0, false },         // size no memory could hold
        { ~(uint64_t) 0 - 2, 5, false },       // offset + size wraps around
    };

    for (const auto& c : cases)
    {
        auto bytes = good;
        auto* record = static_cast<uint8_t*> (bytes.getData()) + 16;
        for (int i = 0; i < 8; ++i)
        {
            record[72 + i] = (uint8_t) (c.offset >> (8 * i));
            // The stored size is the 8 little-endian bytes at 80 within the record, right after
            // the offset.
            record[80 + i] = (uint8_t) (c.size >> (8 * i));
        }
        ResourceFile reader;
        juce::String error;
        ASSERT_TRUE (reader.open (writeBytes (dir.file ("h.orv"), bytes), error));
        EXPECT_EQ (reader.readEntry ("a", {}) == bytesOf ("hello"), c.readable) << c.offset << " " << c.size;
        if (! c.readable)
        {
            EXPECT_TRUE (reader.readEntry ("a", {}).isEmpty());
        }
    }
}

// No real entry comes near the limit: one that is stored or inflates beyond
// it is damaged, and reading it holds no more than the limit.
TEST (ResourceFileHostile, EntriesBeyondTheSizeLimitReadEmpty)
{
    TempFolder dir;
    constexpr auto limit = BankLimits::maxEntryBytes;
    ResourceFile reader;
    juce::String error;

    // Two gzip streams of zeros, one inflating to exactly the limit and one to a single byte more,
    // so the check is on inflated size as well as on stored size.
    bankfiles::writeGzipEntries (dir.file ("z.orv"), { { "limit", bankfiles::gzipOfZeros (limit) },
                                                       { "beyond", bankfiles::gzipOfZeros (limit + 1) } });
    ASSERT_TRUE (reader.open (dir.file ("z.orv"), error));
    EXPECT_EQ (reader.readEntry ("limit", {}).getSize(), limit);
    EXPECT_TRUE (reader.readEntry ("beyond", {}).isEmpty());

    // Stored data beyond the limit, in a sparse file that holds it all.
    auto bytes = container ({ entry ("a", "x", false) });
    auto* record = static_cast<uint8_t*> (bytes.getData()) + 16;
    for (int i = 0; i < 8; ++i)
        record[80 + i] = (uint8_t) ((uint64_t) (limit + 1) >> (8 * i));
    const auto sparse = writeBytes (dir.file ("s.orv"), bytes);
    ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), (off_t) (bytes.getSize() + limit)), 0);
    ASSERT_TRUE (reader.open (sparse, error));
    EXPECT_TRUE (reader.readEntry ("a", {}).isEmpty());
}

// Entry text (a signature, JSON) is decoded by the framework, which trusts
// its UTF-8: a malformed sequence made it copy past the text. Each one is
// read as U+FFFD; well-formed characters stay.
TEST (ResourceFileHostile, MalformedUtf8TextReadsAsReplacementCharacters)
{
    struct Case { const char* what; std::string bytes; const char* text; };
    const Case cases[] = {
        { "cut three-byte sequence at the end", "ab\xe2\x82", "ab\xef\xbf\xbd\xef\xbf\xbd" },
        { "stray continuation byte", "a\x80" "b", "a\xef\xbf\xbd" "b" },
        { "lead byte before ASCII", "\xf0" "ab", "\xef\xbf\xbd" "ab" },
        { "overlong form", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd" },
        { "well-formed", "\xc3\xa9\xf0\x9f\x8e\x9b", "\xc3\xa9\xf0\x9f\x8e\x9b" },
    };

    for (const auto& c : cases)
    {
        // Each case's raw bytes go straight to resourceDataToString and must come out as the given
        // UTF-8 text.
        const juce::MemoryBlock block (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (resourceDataToString (block), juce::String::fromUTF8 (c.text)) << c.what;
    }
}

TEST (ResourceFileHostile, GarbageGzipGivesWhatDecodes)
{
    TempFolder dir;
    auto e = entry ("a", "not gzip at all");
    e.compress = false;
    auto bytes = container ({ e });
    // Byte 68 of the record is the flags; setting it to 1 makes the reader inflate bytes that are
    // not gzip, and the test accepts whatever decodes, which here is nothing.
    static_cast<uint8_t*> (bytes.getData())[16 + 68] = 1;   // claim it is compressed
    ResourceFile reader;
    juce::String error;
    ASSERT_TRUE (reader.open (writeBytes (dir.file ("g.orv"), bytes), error));
    EXPECT_TRUE (reader.readEntry ("a", {}).isEmpty());
}

//==============================================================================
TEST (ResourceFileCipher, KeystreamIsSha256OfKeyAndLittleEndianBlockNumber)
{
    const auto key = randomBytes (32, 5);
    // Zero input makes the output equal the keystream itself, so it can be compared with hashes
    // made here.
    const auto out = applyResourceKeystream (juce::MemoryBlock (70, true), key);
    ASSERT_EQ (out.getSize(), 70u);

    // Block n covers bytes 32n to 32n + 31 and is SHA-256 of the key followed by n as 4
    // little-endian bytes; for 70 bytes blocks 0 and 1 are compared whole and block 2 only for its
    // last 6 bytes.
    for (uint8_t block = 0; block < 3; ++block)
    {
        juce::MemoryBlock in (key);
        const uint8_t counter[4] { block, 0, 0, 0 };
        in.append (counter, 4);
        const auto expected = juce::SHA256 (in).getRawData();
        const auto count = juce::jmin<size_t> (32, 70 - block * 32u);
        EXPECT_EQ (std::memcmp (out.begin() + block * 32, expected.getData(), count), 0) << (int) block;
    }

    // The keystream is combined by XOR, so applying it twice with the same key restores the input.
    EXPECT_EQ (applyResourceKeystream (applyResourceKeystream (randomBytes (100, 6), key), key), randomBytes (100, 6));
}

TEST (ResourceFileCipher, DecipherRejectsShortAndOverlongData)
{
    juce::MemoryOutputStream overlong;
    // The length prefix claims 10 bytes of wrapped key while only 9 follow.
    orvsign::appendLittleEndian (overlong, 10, 4);
    overlong.write ("123456789", 9);

    const juce::MemoryBlock cases[] { {}, bytesOf ("abc"), overlong.getMemoryBlock() };
    for (const auto& c : cases)
        EXPECT_TRUE (decipherResourceData (c, firstPublic).isEmpty()) << c.getSize();

    juce::Random random (7);
    // Correctly enciphered data still deciphers to nothing when no public key is given.
    EXPECT_TRUE (decipherResourceData (orvsign::encipher (bytesOf ("x"), firstPrivate, random), {}).isEmpty());
}

TEST (ResourceFileCipher, WrappedKeyWiderThanModulusIsRefused)
{
    juce::MemoryOutputStream stored;
    // The prefix claims 300 bytes of wrapped key, filled with random bytes that the test takes to
    // be wider than the key's modulus.
    orvsign::appendLittleEndian (stored, 300, 4);
    stored << randomBytes (300, 8) << bytesOf ("payload");
    EXPECT_TRUE (decipherResourceData (stored.getMemoryBlock(), firstPublic).isEmpty());

    // A zero wrapped key is a zero content key, not a failure.
    juce::MemoryOutputStream zero;
    // Three hundred zero bytes unwrap to a 32-byte zero content key, so the payload comes back
    // XORed with the keystream of a zero key.
    orvsign::appendLittleEndian (zero, 300, 4);
    zero << juce::MemoryBlock (300, true) << bytesOf ("payload");
    EXPECT_EQ (decipherResourceData (zero.getMemoryBlock(), firstPublic),
               applyResourceKeystream (bytesOf ("payload"), juce::MemoryBlock (32, true)));
}

TEST (ResourceFileCipher, EncipheredEntriesReadBackWithTheRightKeyOnly)
{
    TempFolder dir;
    const auto file = writeBytes (dir.file ("c.orv"), container ({ entry ("zipped", "secret text", true, true),
                                                                   entry ("plain", "raw secret", false, true) }));
    ResourceFile reader;
    juce::String error;
    ASSERT_TRUE (reader.open (file, error));

    EXPECT_EQ (reader.readEntry ("zipped", firstPublic), bytesOf ("secret text"));
    EXPECT_EQ (reader.readEntry ("plain", firstPublic), bytesOf ("raw secret"));
    // With the wrong key the entries decode to something other than their text, not necessarily to
    // nothing.
    EXPECT_NE (reader.readEntry ("zipped", secondPublic), bytesOf ("secret text"));
    EXPECT_NE (reader.readEntry ("plain", secondPublic), bytesOf ("raw secret"));

    // Without a key the stored bytes come back as they are.
    const auto& rawEntry = reader.getEntries().getReference (1);
    juce::MemoryBlock stored;
    file.loadFileAsData (stored);
    // Without a key the uncompressed entry returns its stored bytes unchanged, which shows what
    // lies enciphered on disk.
    EXPECT_EQ (reader.readEntry ("plain", {}),
               juce::MemoryBlock (stored.begin() + rawEntry.dataOffset, (size_t) rawEntry.storedSize));
    EXPECT_NE (reader.readEntry ("zipped", {}), bytesOf ("secret text"));
}

//==============================================================================
TEST (ResourceFileSignature, Verification)
{
    TempFolder dir;
    const auto path = [&] (const char* name) { return dir.file (name).getFullPathName(); };

    // The second entry is both compressed and enciphered, so signing and verifying must see
    // through both.
    const juce::Array<orvsign::Entry> entries { entry ("__PRESET_META__", "{}"), entry ("preset_000", "{\"a\": 1}", true, true) };
    writeBytes (dir.file ("plain.orv"), container (entries));
    writeBytes (dir.file ("signed.orv"), container (entries, true));
    writeBytes (dir.file ("onlysig.orv"), container ({}, true));

    auto tampered = container (entries, true);
    // XOR with 0x40 flips a single bit in the signed container.
    tampered[(size_t) tampered.getSize() / 3] ^= 0x40;   // inside the first entry's data
    writeBytes (dir.file ("tampered.orv"), tampered);

    auto emptySig = entries;
    // A "__SIG__" entry stored uncompressed with empty text, in a container otherwise unsigned.
    emptySig.add (entry ("__SIG__", ""));
    emptySig.getReference (2).compress = false;
    writeBytes (dir.file ("emptysig.orv"), container (emptySig));

    // The signature covers the plain contents of the entries concatenated in table order, before
    // compression and encipherment; these texts are stored as "__SIG__" entries by hand.
    juce::MemoryOutputStream signedData;
    signedData << bytesOf ("{}") << bytesOf ("{\"a\": 1}");
    const auto signature = orvsign::sign (signedData.getMemoryBlock(), firstPrivate);
    // Whitespace around the signature text is accepted, while a leading minus sign makes
    // verification fail.
    for (auto [name, text] : { std::pair { "spaced.orv", "  " + signature + " \n" }, std::pair { "negative.orv", "-" + signature } })
    {
        auto withText = entries;
        withText.add (entry ("__SIG__", text));
        writeBytes (dir.file (name), container (withText));
    }

    // required decides whether an unsigned file fails; the error stays "untouched" whenever
    // verification passes.
    struct Case { const char* file; juce::String key; bool required, valid; juce::String message; };
    const Case cases[] {
        { "plain.orv", firstPublic, false, true, "untouched" },
        { "plain.orv", firstPublic, true, false, "Resource file is not signed: " + path ("plain.orv") },
        { "signed.orv", firstPublic, true, true, "untouched" },
        { "signed.orv", {}, false, false, "Resource file is signed but no public key was supplied for verification: " + path ("signed.orv") },
        { "signed.orv", secondPublic, false, false, "RSA signature verification FAILED for: " + path ("signed.orv") },
        { "signed.orv", "not a key", false, false, "RSA signature verification FAILED for: " + path ("signed.orv") },
        { "tampered.orv", firstPublic, false, false, "RSA signature verification FAILED for: " + path ("tampered.orv") },
        { "emptysig.orv", firstPublic, false, false, "Signature entry (__SIG__) is empty in: " + path ("emptysig.orv") },
        { "onlysig.orv", firstPublic, true, true, "untouched" },
        { "spaced.orv", firstPublic, true, true, "untouched" },
        { "negative.orv", firstPublic, true, false, "RSA signature verification FAILED for: " + path ("negative.orv") },
    };

    for (const auto& c : cases)
    {
        ResourceFile reader;
        juce::String error = "untouched";
        ASSERT_TRUE (reader.open (dir.file (c.file), error)) << c.file;
        EXPECT_EQ (reader.verifySignature (c.key, error, c.required), c.valid) << c.file;
        EXPECT_EQ (error, c.message) << c.file;
    }

    juce::String error;
    // A reader that opened nothing fails verification with its own message.
    EXPECT_FALSE (ResourceFile().verifySignature (firstPublic, error, false));
    EXPECT_EQ (error, "Resource file is not loaded");
}

TEST (ResourceFileSignature, OverlongSignatureTextFailsQuickly)
{
    TempFolder dir;
    auto entries = juce::Array<orvsign::Entry> { entry ("a", "x") };
    // Two million characters of signature text must be refused as a failed verification like any
    // other bad signature.
    entries.add (entry ("__SIG__", juce::String::repeatedString ("f", 2'000'000)));
    ResourceFile reader;
    juce::String error;
    ASSERT_TRUE (reader.open (writeBytes (dir.file ("long.orv"), container (entries)), error));
    EXPECT_FALSE (reader.verifySignature (firstPublic, error, true));
    EXPECT_TRUE (error.startsWith ("RSA signature verification FAILED for: "));
}

//==============================================================================
TEST (ResourceFileImage, DecodesPngEntriesOnly)
{
    TempFolder dir;
    // A 3 × 2 image with one known pixel, so the decoded PNG can be checked for size and pixel
    // value.
    juce::Image image (juce::Image::ARGB, 3, 2, true);
    image.setPixelAt (1, 1, juce::Colour (0xff102030));
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);

    // Pictures in other formats that the framework's own loaders would decode:
    // a 1 x 1 GIF and the knob as a JPEG.
    const unsigned char gif[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
                                  ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, ';' };
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream (image, jpeg);

    juce::String error;
    auto damaged = png.getMemoryBlock();
    // Dropping the last 20 bytes gives a PNG cut short, which must decode to nothing.
    damaged.setSize (damaged.getSize() - 20);
    ASSERT_TRUE (writeResourceFile (dir.file ("GUI.orv"), { input ("knob", png.getMemoryBlock()), input ("junk", bytesOf ("no png")),
                                                            input ("damaged", damaged), input ("gif", { gif, sizeof (gif) }),
                                                            input ("jpeg", jpeg.getMemoryBlock()) }, error));
    ResourceFile reader;
    ASSERT_TRUE (reader.open (dir.file ("GUI.orv"), error));

    // Only the intact PNG decodes; the GIF and JPEG, though the framework could read them, come
    // back null, as do the junk, the cut PNG and a missing name.
    const auto loaded = reader.loadImage ("knob");
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getWidth(), 3);
    EXPECT_EQ (loaded.getPixelAt (1, 1).getARGB(), 0xff102030u);
    EXPECT_TRUE (reader.loadImage ("junk").isNull());
    EXPECT_TRUE (reader.loadImage ("damaged").isNull());
    EXPECT_TRUE (reader.loadImage ("gif").isNull());
    EXPECT_TRUE (reader.loadImage ("jpeg").isNull());
    EXPECT_TRUE (reader.loadImage ("missing").isNull());
}
