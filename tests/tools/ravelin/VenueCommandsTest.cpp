#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "platform/dao/BaseLink.h"
#include "platform/dao/Database.h"
#include "tests/tools/ravelin/ToolRunner.h"
#include "tests/vod/StoreBackend.h"
#include "tools/ravelin/ToolError.h"
#include "tools/ravelin/Venue.h"

namespace ravelin_tool_test {
namespace {

using vod::test::Backend;

// Every row of every table of the venue, for a server database (where no file shows a change).
std::string TableRows(const std::string& db) {
  dao::DatabasePtr database = dao::Database::Open(db);
  std::string rows;
  for (const char* table :
       {"Room", "RoomBackup", "DefaultSong", "SelectSong", "Song", "Singer", "SongTaxis"}) {
    dao::RecordsetPtr set = database->OpenRecordset(
        std::string("SELECT * FROM ") + table + " ORDER BY 1", dao::dbOpenSnapshot);
    for (; !set->IsEOF(); set->MoveNext()) {
      for (std::int32_t i = 0; i < set->GetFieldCount(); ++i) {
        const automation::Variant value = set->GetField(set->GetFieldName(i));
        rows += (value.IsNull() ? "<null>" : value.ToString()) + "|";
      }
      rows += "\n";
    }
  }
  database->Close();
  return rows;
}

// The venue is a file or a server database, by the test's parameter.
class VenueCommandsTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (vod::test::NoServerFor(GetParam())) {
      GTEST_SKIP() << "RAVELIN_TEST_PG names no test server";
    }
    mDb = GetParam() == Backend::kFile ? mDir.Path("venue.db") : mStore.Location();
    ASSERT_EQ(RunTool({"venue", "init", mDb}).mExitCode, 0);
    if (GetParam() == Backend::kServer) {
      // The owner made the tables; the commands run as the venue's PCs do.
      const ToolResult granted = RunTool({"venue", "grant", mDb, vod::test::kPcRole});
      ASSERT_EQ(granted.mExitCode, 0) << granted.mErr;
      mDb = mStore.PcLocation(mDb);
    }
  }
  // What a failed command must leave as it was: the file's bytes, or the server's rows.
  std::string State() const {
    return GetParam() == Backend::kFile ? ReadFileBytes(mDb) + ReadFileBytes(mDb + "-wal")
                                        : TableRows(mDb);
  }
  ToolResult Ok(std::vector<std::string> args) {
    ToolResult r = RunTool(args);
    EXPECT_EQ(r.mExitCode, 0) << r.mErr;
    return r;
  }
  // Runs a command that must fail with one line on stderr and leave the
  // database file as it was.
  ToolResult Fails(std::vector<std::string> args, const std::string& expected) {
    const std::string before = State();
    ToolResult r = RunTool(args);
    EXPECT_NE(r.mExitCode, 0);
    EXPECT_EQ(CountLines(r.mErr), 1) << r.mErr;
    EXPECT_NE(r.mErr.find(expected), std::string::npos) << r.mErr;
    EXPECT_EQ(State(), before);
    return r;
  }
  ScratchDir mDir;
  vod::test::ScratchStore mStore{GetParam()};
  std::string mDb;
};

TEST_P(VenueCommandsTest, RoomsAddShowUpdateDeleteAndSearch) {
  Ok({"venue", "room", "add", mDb, "--name", "O'Hara's", "--host", "PC-1", "--status", "1"});
  Ok({"venue", "room", "add", mDb, "--name", "\xe5\x8c\x85\xe5\x8e\xa2 A", "--host", "PC-2",
      "--code", "A2"});
  Fails({"venue", "room", "add", mDb, "--name", "o'hara's", "--host", "PC-9"}, "taken");

  const ToolResult tsv = Ok({"venue", "rooms", mDb, "--format", "tsv"});
  EXPECT_EQ(CountLines(tsv.mOut), 3);
  EXPECT_NE(tsv.mOut.find("O'Hara's\t\tPC-1"), std::string::npos) << tsv.mOut;

  const ToolResult byName =
      Ok({"venue", "rooms", mDb, "--mode", "name", "--data", "\xe5\x8c\x85", "--format", "tsv"});
  EXPECT_EQ(CountLines(byName.mOut), 2);
  EXPECT_NE(byName.mOut.find("PC-2"), std::string::npos);

  Ok({"venue", "room", "update", mDb, "O'Hara's", "--floor", "2f"});
  EXPECT_NE(Ok({"venue", "room", "show", mDb, "o'hara's", "--format", "tsv"}).mOut.find("\t2F"),
            std::string::npos);
  Fails({"venue", "room", "update", mDb, "O'Hara's", "--host", "PC-2"}, "another room");

  Ok({"venue", "room", "delete", mDb, "O'Hara's"});
  EXPECT_EQ(CountLines(Ok({"venue", "rooms", mDb, "--format", "tsv"}).mOut), 2);
  Fails({"venue", "room", "delete", mDb, "O'Hara's"}, "unknown room");
  Fails({"venue", "rooms", mDb, "--mode", "status", "--data", "1 OR 1=1"}, "status number");
}

TEST_P(VenueCommandsTest, BackupsRestoreTheRoomList) {
  Ok({"venue", "room", "add", mDb, "--name", "R1", "--host", "H1"});
  Ok({"venue", "backup", "create", mDb, "before"});
  Ok({"venue", "room", "add", mDb, "--name", "R2", "--host", "H2"});
  EXPECT_EQ(Ok({"venue", "backup", "list", mDb}).mOut, "before\n");

  Fails({"venue", "backup", "restore", mDb, "nothing-like-it"}, "no backup");
  EXPECT_EQ(CountLines(Ok({"venue", "rooms", mDb, "--format", "tsv"}).mOut), 3);

  Ok({"venue", "backup", "restore", mDb, "BEFORE"});
  const ToolResult rooms = Ok({"venue", "rooms", mDb, "--format", "tsv"});
  EXPECT_EQ(CountLines(rooms.mOut), 2);
  EXPECT_EQ(rooms.mOut.find("R2"), std::string::npos);

  Ok({"venue", "backup", "delete", mDb, "before"});
  EXPECT_EQ(Ok({"venue", "backup", "list", mDb}).mOut, "");
}

TEST_P(VenueCommandsTest, SongsSelectionsAndRanking) {
  const std::string csv = mDir.Path("songs.csv");
  WriteFileBytes(csv, "name,file\n\"Hit, the\",HIT.MPG\nQuiet,quiet.mpg\nO'Song,osong.mpg\n");
  EXPECT_NE(Ok({"venue", "songs", "import", mDb, csv}).mOut.find("holds 3"), std::string::npos);
  Ok({"venue", "room", "add", mDb, "--name", "R1", "--host", "H1"});
  for (const char* at : {"2026-01-01 10:00:00", "2026-01-31 23:59:59", "2026-02-01 00:00:00"}) {
    Ok({"venue", "select", mDb, "r1", "hit.mpg", "--at", at});
  }
  Ok({"venue", "select", mDb, "R1", "QUIET.MPG", "--at", "2026-01-15 12:00:00"});
  Ok({"venue", "select", mDb, "R1", "osong.mpg", "--at", "2025-12-31 12:00:00"});

  EXPECT_NE(
      Ok({"venue", "ranking", "build", mDb, "2026-01-01", "2026-01-31"}).mOut.find("ranked 2"),
      std::string::npos);
  const ToolResult top = Ok({"venue", "ranking", "show", mDb, "--format", "tsv"});
  EXPECT_EQ(top.mOut,
            "Rank\tSong\tFile\tSelections\n"
            "1\tHit, the\thit.mpg\t2\n"
            "2\tQuiet\tQUIET.MPG\t1\n");
  EXPECT_EQ(CountLines(Ok({"venue", "ranking", "show", mDb, "--limit", "1"}).mOut), 3);

  Fails({"venue", "ranking", "build", mDb, "2026-02-01", "2026-01-01"}, "reversed");
  Fails({"venue", "ranking", "build", mDb, "2026-02-30", "2026-03-01"}, "not a date");
  Fails({"venue", "select", mDb, "No Such Room", "hit.mpg"}, "unknown room");
  Fails({"venue", "select", mDb, "R1", "hit.mpg", "--at", "yesterday"}, "YYYY-MM-DD");
}

TEST_P(VenueCommandsTest, SelectImportLogsAWholeDayFromRfc4180Csv) {
  const std::string songs = mDir.Path("songs.csv");
  WriteFileBytes(songs,
                 "name,file\n"
                 "A,D:\\MUSIC\\A.MPG\n"
                 "\"Hit, \"\"the\"\" one\",\"HIT, \"\"THE\"\".MPG\"\n");
  Ok({"venue", "songs", "import", mDb, songs});
  Ok({"venue", "room", "add", mDb, "--name", "Room 1", "--host", "H1"});
  Ok({"venue", "room", "add", mDb, "--name", "Łódź", "--host", "H2"});

  // A byte-order mark, a header, CRLF line ends, quoted fields with commas, quotes and
  // backslashes, a blank line and a last line without a line end.
  const std::string csv = mDir.Path("day.csv");
  WriteFileBytes(csv,
                 "\xEF\xBB\xBF"
                 "datetime,room,file\r\n"
                 "2026-03-01 10:00:00,Room 1,\"D:\\MUSIC\\A.MPG\"\r\n"
                 "2026-03-01 10:05:00,room 1,D:\\MUSIC\\A.MPG\r\n"
                 "\r\n"
                 "2026-03-01 11:00:00,ŁÓDŹ,\"HIT, \"\"THE\"\".MPG\"\r\n"
                 "2026-03-01 12:00:00,\"Room 1\",D:\\MUSIC\\A.MPG");
  const ToolResult r = Ok({"venue", "select", "import", mDb, csv});
  EXPECT_EQ(r.mOut, "logged 4 selections; the log holds 4\n");
  EXPECT_EQ(r.mErr, "");  // no progress bar without a terminal

  Ok({"venue", "ranking", "build", mDb, "2026-03-01", "2026-03-01"});
  EXPECT_EQ(Ok({"venue", "ranking", "show", mDb, "--format", "csv"}).mOut,
            "Rank,Song,File,Selections\r\n"
            "1,A,D:\\MUSIC\\A.MPG,3\r\n"
            "2,\"Hit, \"\"the\"\" one\",\"HIT, \"\"THE\"\".MPG\",1\r\n");

  // A header is optional, and LF line ends do as well.
  WriteFileBytes(csv, "2026-03-02 09:00:00,Room 1,D:\\MUSIC\\A.MPG\n");
  EXPECT_EQ(Ok({"venue", "select", "import", mDb, csv}).mOut,
            "logged 1 selections; the log holds 5\n");
}

TEST_P(VenueCommandsTest, SelectImportWithABadRowStoresNothing) {
  Ok({"venue", "room", "add", mDb, "--name", "R1", "--host", "H1"});
  const std::string csv = mDir.Path("day.csv");
  const std::string good = "2026-03-01 10:00:00,R1,A.MPG\n";
  WriteFileBytes(csv, good + good + "2026-03-01 10:00:00,R9,A.MPG\n");
  Fails({"venue", "select", "import", mDb, csv}, "line 3: unknown room 'R9'");
  WriteFileBytes(csv, good + "2026-02-30 10:00:00,R1,A.MPG\n");
  Fails({"venue", "select", "import", mDb, csv}, "line 2");
  WriteFileBytes(csv, good + "\"2026-03-01 10:00:00\",R1\n");
  Fails({"venue", "select", "import", mDb, csv}, "line 2: expected 3 columns");
  WriteFileBytes(csv, good + good + "2026-03-01 10:00:00,R1,A.MPG,extra\n");
  Fails({"venue", "select", "import", mDb, csv}, "line 3: expected 3 columns");
  WriteFileBytes(csv, good + "2026-03-01 10:00:00,R1,\"A.MPG\n");
  Fails({"venue", "select", "import", mDb, csv}, "line 2: unclosed quote");
  EXPECT_EQ(Ok({"venue", "select", mDb, "R1", "A.MPG"}).mExitCode, 0);  // the one-row form
  Fails({"venue", "select", mDb, "R1"}, "needs DB ROOM FILE");
}

TEST_P(VenueCommandsTest, ListingsPrintCsvAndJson) {
  Ok({"venue", "room", "add", mDb, "--name", "Hall, \"big\"", "--host", "PC\\1", "--code", "C1"});
  EXPECT_EQ(Ok({"venue", "rooms", mDb, "--format", "csv"}).mOut,
            "ID,Name,Code,Host,Status,IP,MAC,Floor\r\n"
            "1,\"Hall, \"\"big\"\"\",C1,PC\\1,0 \xe6\x9c\xaa    \xe7\x94\xa8,,,\r\n");
  EXPECT_EQ(Ok({"venue", "room", "show", mDb, "hall, \"BIG\"", "--format", "json"}).mOut,
            "[\n  {\"ID\": \"1\", \"Name\": \"Hall, \\\"big\\\"\", \"Code\": \"C1\", "
            "\"Host\": \"PC\\\\1\", \"Status\": \"0 \xe6\x9c\xaa    \xe7\x94\xa8\", \"IP\": \"\", "
            "\"MAC\": \"\", \"Floor\": \"\"}\n]\n");
  Ok({"venue", "backup", "create", mDb, "night"});
  EXPECT_EQ(Ok({"venue", "backup", "list", mDb, "--format", "json"}).mOut,
            "[\n  {\"Name\": \"night\"}\n]\n");
  EXPECT_EQ(Ok({"venue", "backup", "list", mDb, "--format", "csv"}).mOut, "Name\r\nnight\r\n");
  EXPECT_EQ(Ok({"venue", "room", "statuses", mDb, "--format", "tsv"}).mOut.substr(0, 15),
            "Status\tCaption\n");
  EXPECT_EQ(Ok({"venue", "ranking", "show", mDb, "--format", "json"}).mOut, "[]\n");
  const ToolResult bad = RunTool({"venue", "rooms", mDb, "--format", "xml"});
  EXPECT_NE(bad.mExitCode, 0);
}

TEST_P(VenueCommandsTest, MalformedSongFileChangesNothing) {
  const std::string csv = mDir.Path("bad.csv");
  WriteFileBytes(csv, "name,file\nGood,good.mpg\n\"Unclosed,x.mpg\n");
  Fails({"venue", "songs", "import", mDb, csv}, "unclosed quote");
  WriteFileBytes(csv, "Good,good.mpg\nNoFile\n");
  Fails({"venue", "songs", "import", mDb, csv}, "line 2");
}

TEST(VenueOpenTest, MissingFileAndWrongPassword) {
  ScratchDir dir;
  const std::string db = dir.Path("locked.db");
  const ToolResult missing = RunTool({"venue", "rooms", db});
  EXPECT_NE(missing.mExitCode, 0);
  EXPECT_NE(missing.mErr.find("no such file"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(db));  // never created by a reader

  ASSERT_EQ(RunTool({"venue", "init", db, "--password", "s3cret"}).mExitCode, 0);
  const ToolResult wrong = RunTool({"venue", "rooms", db, "--password", "guess"});
  EXPECT_NE(wrong.mExitCode, 0);
  EXPECT_EQ(CountLines(wrong.mErr), 1);
  EXPECT_NE(wrong.mErr.find("wrong password"), std::string::npos);
  EXPECT_EQ(RunTool({"venue", "rooms", db, "--password", "s3cret"}).mExitCode, 0);

  const ToolResult again = RunTool({"venue", "init", db});
  EXPECT_NE(again.mExitCode, 0);
  EXPECT_EQ(CountLines(again.mErr), 1);
}

TEST(DemoTest, RunsTheMainJob) {
  ScratchDir dir;
  const ToolResult r = RunTool({"demo", dir.Path("demo")});
  ASSERT_EQ(r.mExitCode, 0) << r.mErr;
  EXPECT_NE(r.mOut.find("logged 30000 selections"), std::string::npos) << r.mOut;
  EXPECT_NE(r.mOut.find("the top ten"), std::string::npos);
  EXPECT_NE(r.mOut.find("identical text"), std::string::npos);
  EXPECT_EQ(r.mErr, "");  // no progress bar without a terminal
  for (const char* name : {"venue.db", "client.qve", "client-roundtrip.ini", "design.blk"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.Path("demo/") + name)) << name;
  }
}

// A server venue: the database must exist and be empty for init, and the server's login
// decides who gets in.
TEST(VenueServerTest, InitRefusesADatabaseWithTablesAndReadersNeedTheServer) {
  if (vod::test::NoServerFor(Backend::kServer)) {
    GTEST_SKIP() << "RAVELIN_TEST_PG names no test server";
  }
  vod::test::ScratchStore store(Backend::kServer);
  const std::string db = store.Location();
  const ToolResult made = RunTool({"venue", "init", db});
  ASSERT_EQ(made.mExitCode, 0) << made.mErr;
  const ToolResult again = RunTool({"venue", "init", db});
  EXPECT_NE(again.mExitCode, 0);
  EXPECT_EQ(CountLines(again.mErr), 1);
  EXPECT_NE(again.mErr.find("already holds tables"), std::string::npos) << again.mErr;

  const ToolResult away =
      RunTool({"venue", "rooms", "host=127.0.0.1 port=1 dbname=none password=hidden"});
  EXPECT_NE(away.mExitCode, 0);
  EXPECT_EQ(CountLines(away.mErr), 1) << away.mErr;
  EXPECT_NE(away.mErr.find("cannot open"), std::string::npos) << away.mErr;
  EXPECT_EQ(away.mErr.find("hidden"), std::string::npos) << "the password is shown";
}

// The owner grants the PCs' role its rights; the tool says so in one line, or why not, and never
// shows a password it was given.
TEST(VenueServerTest, GrantAndConnectionErrorsSayWhatFailedWithoutThePassword) {
  if (vod::test::NoServerFor(Backend::kServer)) {
    GTEST_SKIP() << "RAVELIN_TEST_PG names no test server";
  }
  vod::test::ScratchStore store(Backend::kServer);
  const std::string db = store.Location();
  ASSERT_EQ(RunTool({"venue", "init", db}).mExitCode, 0);
  const ToolResult granted = RunTool({"venue", "grant", db, vod::test::kPcRole});
  EXPECT_EQ(granted.mExitCode, 0) << granted.mErr;
  EXPECT_NE(granted.mOut.find(std::string("granted ") + vod::test::kPcRole), std::string::npos);
  const ToolResult nobody = RunTool({"venue", "grant", db, "ravelin_no_such_role"});
  EXPECT_NE(nobody.mExitCode, 0);
  EXPECT_EQ(CountLines(nobody.mErr), 1) << nobody.mErr;
  EXPECT_NE(nobody.mErr.find("ravelin_no_such_role"), std::string::npos) << nobody.mErr;

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"venue", "rooms", "postgresql://pc:topsecret@[::1"},
        std::vector<std::string>{"venue", "init", "postgresql://pc:top%zzsecret@localhost/x"},
        std::vector<std::string>{"venue", "grant", "host=127.0.0.1 port=1 password=topsecret", "x"},
        std::vector<std::string>{"venue", "songs", "import",
                                 "postgresql://pc:topsecret@127.0.0.1:1/x", "songs.csv"}}) {
    const ToolResult r = RunTool(args);
    EXPECT_NE(r.mExitCode, 0);
    EXPECT_EQ(r.mErr.find("secret"), std::string::npos) << r.mErr;
    EXPECT_EQ(r.mOut.find("secret"), std::string::npos) << r.mOut;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, VenueCommandsTest, ::testing::ValuesIn(vod::test::Backends()),
                         vod::test::BackendName);

}  // namespace
}  // namespace ravelin_tool_test
