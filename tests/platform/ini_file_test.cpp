/*
 * Checks IniFile, which loads a file into memory, answers reads from that copy, keeps writes
 * pending and rewrites the file on UpdateFile or on destruction. The fixture gives each test a
 * fresh temporary folder holding one file path, plus helpers that write raw bytes and read back
 * the exact file. The tests pin the format byte for byte: CRLF endings, names matched without case
 * but kept in their first spelling, unknown lines kept, a leading byte-order mark dropped. They
 * also check defaults on bad or missing text, writes refused with IniFileError, and the rules for
 * replacing the file: permissions, merging with what another object wrote, and failures that leave
 * the old file in place.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::IniFile;
using platform::IniFileError;

namespace {

// Each test gets its own folder and a file name in it.
class IniFileTest : public ::testing::Test
{
protected:
    // Asserting here stops the test if the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QByteArray bytes() const
    {
        QFile file(path);
        // The marker makes a missing file compare unequal to any expected content, the empty one
        // included.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void put(const QByteArray &content) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir dir;
    // Initialized from dir, which is declared first and so already exists; swapping the two
    // members would call filePath on an unbuilt object.
    QString path = dir.filePath("nuq_setup6.dat");
};

TEST_F(IniFileTest, WritesReadBackAndTheFileHasCrlfLinesWithoutEscaping)
{
    {
        IniFile ini(path);
        // The value holds '=', ';', quotes and a backslash, and must be stored and read back
        // verbatim with no escaping.
        ini.WriteString("Lumo_Client_Connection", "Socket_Host", "host=a;b \"q\" \\n");
        ini.WriteInteger("Lumo_Client_Connection", "Socket_Port", -8025);
        ini.WriteBool("Lumo_Client_Connection", "Auto_Connect", true);
        ini.WriteBool("Lumo_Client_Options", "Filters_Mode", false);
        ini.WriteString("Lumo_Client_Options", "Name", QString::fromUtf8("Zoë"));
        ini.UpdateFile();
    }
    // Sections appear in first-write order and keys in the order they were written; booleans are
    // stored as 1 and 0, text as UTF-8.
    EXPECT_EQ(bytes(), QByteArray("[Lumo_Client_Connection]\r\n"
                                  "Socket_Host=host=a;b \"q\" \\n\r\n"
                                  "Socket_Port=-8025\r\n"
                                  "Auto_Connect=1\r\n"
                                  "[Lumo_Client_Options]\r\n"
                                  "Filters_Mode=0\r\n"
                                  "Name=Zo\xC3\xAB\r\n"));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Lumo_Client_Connection", "Socket_Host", ""), "host=a;b \"q\" \\n");
    EXPECT_EQ(ini.ReadInteger("Lumo_Client_Connection", "Socket_Port", 0), -8025);
    EXPECT_TRUE(ini.ReadBool("Lumo_Client_Connection", "Auto_Connect", false));
    EXPECT_FALSE(ini.ReadBool("Lumo_Client_Options", "Filters_Mode", true));
    EXPECT_EQ(ini.ReadString("Lumo_Client_Options", "Name", ""), QString::fromUtf8("Zoë"));
}

TEST_F(IniFileTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    put("[Lumo_Client_Options]\nSM_Days=5\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("LUMO_client_options", "sm_days", 0), 5);
    ini.WriteInteger("lumo_CLIENT_options", "SM_DAYS", 7);
    ini.WriteInteger("LUMO_CLIENT_OPTIONS", "New_Key", 1);
    // Writing new_key after New_Key updates the same entry, which keeps the spelling of its first
    // write.
    ini.WriteInteger("lumo_client_options", "new_key", 2);
    EXPECT_EQ(ini.ReadSection("lumo_client_options"), QStringList({"SM_Days", "New_Key"}));
    ini.UpdateFile();
    // The rewritten file keeps the section and key spellings already on disk.
    EXPECT_EQ(bytes(), QByteArray("[Lumo_Client_Options]\r\nSM_Days=7\r\nNew_Key=2\r\n"));
}

TEST_F(IniFileTest, ReadsLfAndCrlfTrimsAndKeepsWhatItDoesNotKnow)
{
    // Mixed LF and CRLF, a leading byte-order mark, a comment, a line before any section, a padded
    // header and key, an empty value, a commented key, a line without '=', a blank line and bytes
    // that are not valid UTF-8.
    put("\xEF\xBB\xBF; written by hand\n"
        "stray=before any section\r\n"
        "  [ A ]  \r\n"
        "  Key One  =  spaced value  \r\n"
        "Empty=\n"
        "; Hidden=1\n"
        "no equals sign\n"
        "\n"
        "[B]\n"
        "Raw=\xFF\xFE\n");
    IniFile ini(path);
    // Names and values are trimmed, and the header "[ A ]" matches the name "A".
    EXPECT_EQ(ini.ReadString("a", "key one", "d"), "spaced value");
    EXPECT_EQ(ini.ReadString("A", "Empty", "d"), "");
    // A line starting with ';' is never a key.
    EXPECT_EQ(ini.ReadString("A", "; Hidden", "d"), "d");
    // Lines before the first header cannot be reached, not even with an empty section name.
    EXPECT_EQ(ini.ReadString("", "stray", "d"), "d");
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));

    ini.WriteString("A", "Added", "x");
    ini.UpdateFile();
    // The new key goes after the last line of section A and before the blank line; every other
    // line survives as it was except that endings become CRLF and the mark is dropped.
    EXPECT_EQ(bytes(), QByteArray("; written by hand\r\n"
                                  "stray=before any section\r\n"
                                  "  [ A ]  \r\n"
                                  "  Key One  =  spaced value  \r\n"
                                  "Empty=\r\n"
                                  "; Hidden=1\r\n"
                                  "no equals sign\r\n"
                                  "Added=x\r\n"
                                  "\r\n"
                                  "[B]\r\n"
                                  "Raw=\xFF\xFE\r\n"));
}

TEST_F(IniFileTest, AFileReadsTheSameAfterItIsRewritten)
{
    // Found by fuzzing: a second byte-order mark became the first one once
    // the rewrite had dropped the first, and turned its line into a header.
    put("\xEF\xBB\xBF\xEF\xBB\xBF[Lumo_Client_Connection]\r\nSocket_Port=4000\r\n");
    IniFile ini(path);
    const QStringList sections = ini.ReadSections();
    const QString port = ini.ReadString("Lumo_Client_Connection", "Socket_Port", "none");
    ini.WriteString("Other", "Key", "1");
    ini.UpdateFile();

    IniFile reread(path);
    // Reading again must give the same sections plus the new one, and the same value.
    EXPECT_EQ(reread.ReadSections(), sections + QStringList({"Other"}));
    EXPECT_EQ(reread.ReadString("Lumo_Client_Connection", "Socket_Port", "none"), port);
}

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefaultsAsGiven)
{
    IniFile ini(path);
    // The default comes back exactly as passed, spaces included.
    EXPECT_EQ(ini.ReadString("S", "K", " is_empty "), " is_empty ");
    EXPECT_EQ(ini.ReadInteger("S", "K", 8025), 8025);
    EXPECT_TRUE(ini.ReadBool("S", "K", true));
    EXPECT_FALSE(ini.SectionExists("S"));
    EXPECT_FALSE(ini.ValueExists("S", "K"));
    EXPECT_TRUE(ini.ReadSection("S").isEmpty());
    ini.UpdateFile(); // nothing written: no file made
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniFileTest, NumbersAndBooleansFallBackToTheDefaultOnBadText)
{
    struct Case
    {
        const char *stored;
        int integer; // read with default 42
        bool flag;   // read with default true
    };
    // Integers take an optional sign and surrounding spaces, decimal digits only, within int
    // range, so "2147483648" overflows to the default 42; booleans follow the integer, zero being
    // false, any other number true, and unparsable text the default.
    const Case cases[] = {
        {"12", 12, true},         {" -7 ", -7, true},  {"+3", 3, true},
        {"0", 0, false},          {"-0", 0, false},    {"2147483647", 2147483647, true},
        {"2147483648", 42, true}, {"12abc", 42, true}, {"abc", 42, true},
        {"", 42, true},           {"1.5", 42, true},   {"0x10", 42, true},
        {"1 2", 42, true},
    };
    for (const Case &c : cases) {
        put(QByteArray("[S]\r\nK=") + c.stored + "\r\n");
        IniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("S", "K", 42), c.integer) << c.stored;
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.flag) << c.stored;
    }
    put("[S]\r\nK=yes\r\n");
    // "yes" is not read as true.
    EXPECT_FALSE(IniFile(path).ReadBool("S", "K", false));
}

TEST_F(IniFileTest, WritesThatWouldBreakTheFormatAreRefusedAndChangeNothing)
{
    put("[S]\r\nK=old\r\n");
    struct Case
    {
        QString section, key, value;
    };
    // Refused are values with CR, LF or NUL; keys that are empty, blank, hold '=' or a newline, or
    // start with '[' or ';'; and sections holding ']' or a newline.
    const Case cases[] = {
        {"S", "K", "two\nlines"}, {"S", "K", "a\rb"},  {"S", "K", QString(QChar(u'\0'))},
        {"S", "a=b", "v"},        {"S", "", "v"},      {"S", "  ", "v"},
        {"S", "[X]", "v"},        {"S", ";K", "v"},    {"S", "K\nX", "v"},
        {"S]x", "K", "v"},        {"S\n[T", "K", "v"},
    };
    IniFile ini(path);
    for (const Case &c : cases)
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), IniFileError)
            << c.section.toStdString() << "/" << c.key.toStdString();
    // A refused write leaves the in-memory value as well as the file unchanged.
    EXPECT_EQ(ini.ReadString("S", "K", ""), "old");
    ini.UpdateFile();
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nK=old\r\n"));
}

TEST_F(IniFileTest, ARefusedValueIsNeverQuotedInTheError)
{
    IniFile ini(path);
    try {
        ini.WriteString("Lumo_Client_Atorization", "Default_Password", "secret\n");
        FAIL() << "no error";
    } catch (const IniFileError &error) {
        // The error text must name the key but never the refused value.
        EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("Default_Password"), std::string::npos);
    }
}

TEST_F(IniFileTest, SectionsAndKeysAreListedErasedAndDeleted)
{
    // A key repeated with other case, an empty value, a header with only a blank line, the first
    // section repeated in other case, and one more section.
    put("[MAINFRM_IFACE_]\r\nForm_State=2\r\nform_state=3\r\nEmpty=\r\n"
        "[Only_Blank]\r\n\r\n"
        "[mainfrm_iface_]\r\nLater=1\r\n"
        "[Other]\r\nX=1\r\n");
    IniFile ini(path);
    // The repeated key is listed once, and keys under the second copy of the section are not
    // listed.
    EXPECT_EQ(ini.ReadSection("MAINFRM_IFACE_"), QStringList({"Form_State", "Empty"}));
    EXPECT_EQ(ini.ReadInteger("MAINFRM_IFACE_", "FORM_STATE", 0), 2); // the first one wins
    EXPECT_EQ(ini.ReadSections(), QStringList({"MAINFRM_IFACE_", "Only_Blank", "Other"}));
    EXPECT_TRUE(ini.SectionExists("mainfrm_iface_"));
    // ReadSections lists Only_Blank, yet SectionExists is false for it.
    EXPECT_FALSE(ini.SectionExists("Only_Blank")); // a header alone holds no key
    EXPECT_TRUE(ini.ValueExists("MAINFRM_IFACE_", "empty"));
    EXPECT_FALSE(ini.ValueExists("MAINFRM_IFACE_", "Later"));

    ini.DeleteKey("Other", "x");
    EXPECT_FALSE(ini.ValueExists("Other", "X"));
    // Erasing removes both copies of the section, so Later is gone too.
    ini.EraseSection("MainFrm_Iface_");
    EXPECT_FALSE(ini.SectionExists("MAINFRM_IFACE_"));
    EXPECT_EQ(ini.ReadInteger("MAINFRM_IFACE_", "Later", 0), 0); // both copies went
    ini.UpdateFile();
    // Only_Blank keeps its blank line, and Other keeps its header though its only key was deleted.
    EXPECT_EQ(bytes(), QByteArray("[Only_Blank]\r\n\r\n[Other]\r\n"));
}

TEST_F(IniFileTest, TwoObjectsOnOneFileKeepEachOthersChanges)
{
    IniFile first(path);
    IniFile second(path);
    first.WriteInteger("S", "A", 1);
    second.WriteInteger("S", "B", 2);
    // The second object writes first; the first object's UpdateFile then merges with the file on
    // disk instead of overwriting it, giving B before A.
    second.UpdateFile();
    first.UpdateFile();
    EXPECT_EQ(first.ReadInteger("S", "B", 0), 2); // the object now sees the file as written
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nB=2\r\nA=1\r\n"));
}

TEST_F(IniFileTest, DestroyingTheObjectWritesWhatIsPending)
{
    // The temporary dies at the end of this statement, and its destructor writes the file.
    IniFile(path).WriteBool("S", "On", true);
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nOn=1\r\n"));
}

TEST_F(IniFileTest, TheWrittenFileIsReadableByTheUserOnly)
{
    put("[S]\r\nK=1\r\n");
    // The file starts readable by group and others.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    IniFile ini(path);
    ini.WriteInteger("S", "K", 2);
    ini.UpdateFile();
    struct stat info
    {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
    // The rewrite leaves mode 0600 whatever the old mode was, and no temporary file remains beside
    // it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"nuq_setup6.dat"}));
}

// A file opened to keep its permissions keeps them when it is replaced; one
// that is new is still readable by the user only.
TEST_F(IniFileTest, AKeptFileKeepsItsPermissionsAndANewOneIsTheUsers)
{
    struct Case
    {
        bool existed;
        mode_t before;
        mode_t after;
    };
    // With KeepExisting an existing file keeps its mode, 0644 or 0640, while a new file gets 0600.
    for (const Case &c : {Case{true, 0644, 0644}, Case{true, 0640, 0640}, Case{false, 0, 0600}}) {
        // Each case starts without the file; removing a missing file does no harm.
        QFile::remove(path);
        if (c.existed) {
            put("[S]\r\nK=1\r\n");
            ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), c.before), 0);
        }
        IniFile ini(path, IniFile::Access::KeepExisting);
        ini.WriteInteger("S", "K", 2);
        ini.UpdateFile();
        struct stat info
        {};
        ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.after) << "existed " << c.existed;
        EXPECT_EQ(bytes(), QByteArray("[S]\r\nK=2\r\n"));
    }
}

TEST_F(IniFileTest, AFileInAMissingFolderFailsAndIsNotMade)
{
    const QString missing = dir.filePath("no_such_folder/nuq_iface6.dat");
    // UpdateFile must fail without creating the folder or the file.
    IniFile ini(missing);
    ini.WriteInteger("S", "K", 1);
    EXPECT_THROW(ini.UpdateFile(), IniFileError);
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1); // still pending, still visible
    EXPECT_FALSE(QFile::exists(missing));
}

// A write that runs out of room (the file-size limit stands in for a full
// disk; it holds for root too) leaves the old file as it was and no temporary
// file behind.
TEST_F(IniFileTest, AFailedWriteKeepsTheOldFile)
{
    const QByteArray old = "[S]\r\nK=old\r\n";
    put(old);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that passing the size limit makes the write fail with an error instead
    // of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    {
        IniFile ini(path);
        // A 4096-character value cannot fit under the 64-byte limit set below.
        ini.WriteString("S", "K", QString(4096, QLatin1Char('x')));
        rlimit tight = saved;
        tight.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        EXPECT_THROW(ini.UpdateFile(), IniFileError);
        EXPECT_EQ(bytes(), old);
        // The destructor runs at the end of this block while the limit is still tight, so the
        // pending content is cut back to the 12 bytes of the old file.
        ini.DeleteKey("S", "K"); // so the destructor writes a small file
        ini.WriteString("S", "K", "old");
    }
    // Restored only after the block, so the destructor's write also ran under the tight limit.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"nuq_setup6.dat"}));
}

TEST_F(IniFileTest, ARefusedFolderOrAnUnreadableFileKeepsTheOldFile)
{
    // Root is not bound by the permission bits this test relies on.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const QByteArray old = "[S]\r\nK=old\r\n";
    put(old);
    {
        // With owner read and execute only, no file can be created or renamed in the folder, so
        // the rewrite must fail and leave the old file.
        ASSERT_TRUE(
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        IniFile ini(path);
        ini.WriteString("S", "K", "new");
        EXPECT_THROW(ini.UpdateFile(), IniFileError);
        ini.DeleteKey("S", "K");
    }
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
    EXPECT_EQ(bytes(), old);

    // A write-only file cannot be read, so the object loads nothing from it.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    {
        IniFile ini(path);
        // The unreadable key reads as the default.
        EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
        ini.WriteString("S", "Other", "1");
        EXPECT_THROW(ini.UpdateFile(), IniFileError); // would lose the unread keys
        ini.DeleteKey("S", "Other");
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(bytes(), old);
}

} // namespace
