// The argument sources driven from outside: the rest of the configuration
// file, the rc file, the command line, via and list files, in the order in
// which they are read (shown by -echo), and the files with their output
// directories.

#include "frame_harness.h"

#include <string>

using FrameSourcesTest = FrameTest;

// The echoes show the order: the rest of the configuration file, then the rc file, then the
// command line. A via or list file is read where it is named, so via1, inner and via2 come between
// rc1 and rc2, and inner.c is listed before rc.c. Files follow that reading order, and remarks are
// printed after them.
TEST_F(FrameSourcesTest, SourcesAreReadInOrderWithViaAndListFilesWhereNamed)
{
    writeConfig("-echo cfg1 -remark cfg cfg.c\n-echo cfg2\n");
    write(home + "/.kvcpprc", "-echo rc1 -via rc.via -echo rc2 -remark rc rc.c\n");
    write(work + "/rc.via", "-echo via1\n-list inner.lst\n-echo via2\n");
    write(work + "/inner.lst", "inner.c -echo inner\n");
    // The * line is skipped. Quotes only group, so the single-quoted -echo still acts as the
    // option and the double-quoted list 1 stays one word.
    write(work + "/cmd.lst", "* a comment line\n'-echo' \"list 1\" list.c\n");
    // -echo=cmd2 shows that a value may follow an equals sign.
    FrameRun r = run({"KVCPP", "-echo", "cmd1", "-list", "cmd.lst", "-remark", "cmd", "-echo=cmd2", "cmd.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "cfg1\ncfg2\nrc1\nvia1\ninner\nvia2\nrc2\ncmd1\nlist 1\ncmd2\n"
                     "run\n"
                     "file cfg.c " + work + "/cfg.c " + work + "\n"
                     "file inner.c " + work + "/inner.c " + work + "\n"
                     "file rc.c " + work + "/rc.c " + work + "\n"
                     "file list.c " + work + "/list.c " + work + "\n"
                     "file cmd.c " + work + "/cmd.c " + work + "\n"
                     "remark cfg\nremark rc\nremark cmd\n");
}

// Lookup order is each semicolon-separated KVCPPRCPATH entry, then the working directory, then
// home. rc1 holds no file, so rc2 is used; with the variable gone, the working directory beats
// home.
TEST_F(FrameSourcesTest, RcFileIsFoundThroughRcPathBeforeHome)
{
    write(home + "/.kvcpprc", "-echo home\n");
    FrameRun fromHome = run({"KVCPP"});
    EXPECT_EQ(fromHome.out, "home\nrun\n");
    QDir().mkpath(QString::fromStdString(root + "/rc1"));
    QDir().mkpath(QString::fromStdString(root + "/rc2"));
    write(root + "/rc2/.kvcpprc", "-echo rcpath2\n");
    write(work + "/.kvcpprc", "-echo workdir\n");
    env["KVCPPRCPATH"] = root + "/rc1;" + root + "/rc2";
    EXPECT_EQ(run({"KVCPP"}).out, "rcpath2\nrun\n");
    env.erase("KVCPPRCPATH");
    EXPECT_EQ(run({"KVCPP"}).out, "workdir\nrun\n");
}

TEST_F(FrameSourcesTest, ConfigurationFileSettingsAndSyntax)
{
    // Lines end in CR LF and * starts a comment. Section names ignore case, as #OPTIONS shows.
    // #messages takes three lines, so four is reported, and the unknown #nosuch section is
    // reported and its line dropped; these reports go to stdout, not stderr.
    write(bin + "/kvcpp.cfg",
          "* settings\r\n#messages\r\none\r\ntwo\r\nthree\r\nfour\r\n#nosuch\r\ndropped\r\n"
          "#OPTIONS\r\n-echo \"$HOME\"/x \\\r\n-echo ${HOME}y -echo a$$b\r\n"
#if defined(__SANITIZE_ADDRESS__)
          "-debug noVirtualMemoryLimit\n"
#endif
    );
    // Quoted and braced variables expand, a trailing backslash joins the next line, and $$ gives
    // one $.
    FrameRun r = run({"KVCPP"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "\nERROR: Unexpected configuration data: four\n\n"
                     "\nERROR: Unknown section #nosuch\n" +
                         home + "/x\n" + home + "y\na$b\nrun\n");
}

// Whether the file is missing or is a directory, the same error goes to stderr and the run
// continues with the command line at status 0.
TEST_F(FrameSourcesTest, MissingOrDirectoryConfigurationFileIsReportedAndTheRunGoesOn)
{
    const std::string text = "\nERROR: Unable to open configuration file " + bin + "/kvcpp.cfg\n\n";
    QFile::remove(QString::fromStdString(bin + "/kvcpp.cfg"));
    std::vector<std::string> args = {"KVCPP", "-echo", "on", "a.c"};
#if defined(__SANITIZE_ADDRESS__)
    // The configuration file that would carry the sanitizer keyword is gone, so the keyword goes
    // on the command line right after the product word.
    args.insert(args.begin() + 1, {"-debug", "noVirtualMemoryLimit"});
#endif
    FrameRun missing = run(args);
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.err, text);
    EXPECT_EQ(missing.out, "on\nrun\nfile a.c " + work + "/a.c " + work + "\n");

    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(bin + "/kvcpp.cfg")));
    FrameRun directory = run(args);
    EXPECT_EQ(directory.status, 0);
    EXPECT_EQ(directory.err, text);
    EXPECT_EQ(directory.out, missing.out);
}

// Recursion ends the run with status 10 and usage, and stdout keeps the echoes read before it. The
// name is reported as written in the word that repeats it, and a list file that names a via file
// counts too.
TEST_F(FrameSourcesTest, ViaFileThatNamesItselfIsAConfigurationError)
{
    write(work + "/self.via", "-echo self\n-via self.via\n");
    write(work + "/a.via", "-echo a\n-via ./b.via\n");
    write(work + "/b.via", "-echo b\n-list " + work + "/a.via\n");
    write(home + "/.kvcpprc", "-echo rc -via " + home + "/.kvcpprc\n");
    struct Case {
        std::vector<std::string> args;
        bool withRc;
        std::string out, err;
    } cases[] = {
        {{"KVCPP", "-via", "self.via"}, false, "self\n", "\nERROR: Recursive via or list file: self.via\n\n"},
        {{"KVCPP", "-viaa.via"}, false, "a\nb\n", "\nERROR: Recursive via or list file: " + work + "/a.via\n\n"},
        {{"KVCPP"}, true, "rc\n", "\nERROR: Recursive via or list file: " + home + "/.kvcpprc\n\n"},
    };
    for (const Case& c : cases) {
        // Without this the self-naming rc file would stop the run before the command line is read.
        if (!c.withRc) QFile::remove(QString::fromStdString(home + "/.kvcpprc"));
        FrameRun r = run(c.args);
        EXPECT_EQ(r.status, 10);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err + frameUsage());
        // Restored after every case so the third case finds it; the loop removes it again for
        // cases without the rc.
        write(home + "/.kvcpprc", "-echo rc -via " + home + "/.kvcpprc\n");
    }
    // Naming the same via file twice in a row is no recursion.
    QFile::remove(QString::fromStdString(home + "/.kvcpprc"));
    write(work + "/once.via", "-echo once\n");
    FrameRun twice = run({"KVCPP", "-via", "once.via", "-via", "once.via"});
    EXPECT_EQ(twice.status, 0);
    EXPECT_EQ(twice.out, "once\nonce\nrun\n");
}

TEST_F(FrameSourcesTest, MissingViaFileIsReportedOrFatal)
{
    FrameRun reported = run({"KVCPP", "-via", "missing.via", "-echo", "after"});
    EXPECT_EQ(reported.status, 0);
    EXPECT_EQ(reported.err, "\nERROR: Unable to open missing.via\n\n");
    EXPECT_EQ(reported.out, "after\nrun\n");
    QDir().mkpath(QString::fromStdString(work + "/dir.via"));
    // With -eicv, a via file that cannot be opened, here a directory, is fatal: status 10 with
    // usage, and nothing runs.
    FrameRun fatal = run({"KVCPP", "-eicv", "-via", "dir.via", "-echo", "after"});
    EXPECT_EQ(fatal.status, 10);
    EXPECT_EQ(fatal.err, "\nERROR: Unable to open dir.via\n\n" + frameUsage());
    EXPECT_EQ(fatal.out, "");
}

TEST_F(FrameSourcesTest, FilesKeepFirstPositionAndTheOutputDirectoryInForce)
{
    // KVCPPOUTPATH is joined to work when no option is in force. ./A.C and the second b.c repeat
    // earlier files and keep their first directory, and -op= with an empty value returns d.c to
    // the variable's directory.
    env["KVCPPOUTPATH"] = "envout";
    FrameRun r = run({"KVCPP", "a.c", "-op", "out1", "b.c", "./A.C", "-outputpath=" + root + "/out2", "c.c",
                      "b.c", "-op=", "d.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "run\n"
                     "file a.c " + work + "/a.c " + work + "/envout\n"
                     "file b.c " + work + "/b.c " + work + "/out1\n"
                     "file c.c " + work + "/c.c " + root + "/out2\n"
                     "file d.c " + work + "/d.c " + work + "/envout\n");
}

TEST_F(FrameSourcesTest, EmptyArgumentEndsTheCommandLineWords)
{
    // The empty word ends the command line, so -echo after and x.c are never read.
    FrameRun r = run({"KVCPP", "-echo", "before", "", "-echo", "after", "x.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "before\nrun\n");
}

TEST_F(FrameSourcesTest, LongLinesAndLongValuesAreReadWhole)
{
    const std::string longWord(5000, 'w');
    env["FRAME_LONG"] = longWord;
    // The lines hold a plain 5000-character word, two expansions that join into 10000 characters,
    // and a backslash continuation that joins part to the word with no space.
    write(home + "/.kvcpprc", "-echo " + longWord + "\n-echo $FRAME_LONG${FRAME_LONG}\n-echo part\\\n" + longWord + "\n");
    FrameRun r = run({"KVCPP"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, longWord + "\n" + longWord + longWord + "\npart" + longWord + "\nrun\n");
}

// For each LANG, the rc file, the via file and the command line carry the same character in the
// product encoding. Echoed words come back in those bytes, while file names are listed in the
// internal bytes.
TEST_F(FrameSourcesTest, FilesInTheProductEncodingGiveWordsInTheProductEncoding)
{
    struct Case {
        const char* lang;
        std::string word;  // the same character in the product encoding
    } cases[] = {  // file names are kept in the internal encoding (EUC): B0 A1
        {"ja_JP.SJIS", "\x88\x9f"},
        {"ja_JP.eucJP", "\xb0\xa1"},
        {"ja_JP.UTF-8", "\xe4\xba\x9c"},
    };
    for (const Case& c : cases) {
        env["LANG"] = c.lang;
        write(home + "/.kvcpprc", "-echo " + c.word + " -echo \"a " + c.word + "\"\r\n");
        write(work + "/w.via", "-echo " + c.word + "x\n");
        FrameRun r = run({"KVCPP", "-via", "w.via", c.word + ".c"});
        EXPECT_EQ(r.status, 0) << c.lang;
        EXPECT_EQ(r.err, "") << c.lang;
        EXPECT_EQ(r.out, c.word + "\na " + c.word + "\n" + c.word + "x\nrun\nfile \xb0\xa1.c " + work +
                             "/\xb0\xa1.c " + work + "\n")
            << c.lang;
        // Translated copies are gone once the files are read.
        QStringList left = QDir(QString::fromStdString(root)).entryList({"odl*"}, QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << c.lang << " " << left.join(",").toStdString();
    }
}
