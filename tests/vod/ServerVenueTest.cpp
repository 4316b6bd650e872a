// The server store as a venue runs it: the tables made by an owner who is no superuser and used
// by a PC role that has only what GrantAccess gives it, several PCs doing the same work at once,
// a DBA's settings that differ from the defaults, TLS, and passwords that never show. Talks only
// to the test server (RAVELIN_TEST_PG) and skips without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Variant.h"
#include "platform/dao/BaseLink.h"
#include "platform/dao/Database.h"
#include "tests/vod/ChildProcesses.h"
#include "tests/vod/StoreBackend.h"
#include "tests/vod/VodTestSupport.h"
#include "vod/Base.h"
#include "vod/RavelinSchema.h"

namespace vod::test {
namespace {

using automation::MakeObject;
using automation::Variant;

// How long the children of one test may take together.
constexpr auto kChildrenLimit = std::chrono::seconds(120);

class ServerVenueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (NoServerFor(Backend::kServer)) {
      GTEST_SKIP() << "RAVELIN_TEST_PG names no test server";
    }
  }

  static BasePtr Open(const std::string& location) {
    BasePtr base = MakeObject<Base>();
    EXPECT_TRUE(base->InitInterface(location)) << base->GetBase()->GetLastError();
    return base;
  }

  static std::string Rows(const std::string& store, const std::string& sql) {
    return QueryServer(store, sql);
  }

  static std::string DatabaseName(const std::string& store) {
    const std::string name = Rows(store, "SELECT current_database()");
    return name.substr(0, name.size() - 1);
  }

  // The PC role's password, as the server's passfile keeps it.
  static std::string PcPassword() {
    std::ifstream passfile(ServerFolder() + "/pgpass");
    std::string line;
    while (std::getline(passfile, line)) {
      const std::string marker = std::string(":") + kPcRole + ":";
      const size_t at = line.find(marker);
      if (at != std::string::npos) {
        return line.substr(at + marker.size());
      }
    }
    return "";
  }
};

TEST_F(ServerVenueTest, TwoProcessesBuildingOnePeriodTenTimesEndWithExactlyOneRanking) {
  ScratchStore server(Backend::kServer);
  const std::string store = server.Create();
  {
    BasePtr base = Open(store);
    dao::DatabasePtr db = base->GetBase()->BaseDatabase();
    for (int song = 0; song < 60; ++song) {
      db->Execute("INSERT INTO Song (strSongName, strSignFile) VALUES ('Song " +
                  std::to_string(song) + "', 'S" + std::to_string(song) + ".MPG')");
    }
    for (int i = 0; i < 1500; ++i) {
      // Song n is chosen about n times: a ranking with few ties.
      const int song = static_cast<int>(std::sqrt(static_cast<double>(i) * 2400 / 1500));
      SelectSongStruct selection{0, 1, 0, i % 2 ? "2026-05-10 20:00" : "2026-05-11 21:00",
                                 "s" + std::to_string(song) + ".mpg"};
      ASSERT_TRUE(base->SelectSong_AddNew(selection));
    }
    ASSERT_TRUE(base->Taxis_Build("2026-05-01", "2026-05-31"));
  }
  // Songs of equal count come in the engine's order; the rows themselves must be the same.
  const std::string kRanking =
      "SELECT strsongname, lngclickrate FROM songtaxis ORDER BY lngclickrate DESC, strsongname";
  const std::string single = Rows(store, kRanking);
  ASSERT_NE(single, "");

  RunChildren(2, kChildrenLimit, [&](int) {
    BasePtr base = MakeObject<Base>();
    if (!base->InitInterface(store)) {
      return 2;
    }
    for (int round = 0; round < 10; ++round) {
      if (!base->Taxis_Build("2026-05-01", "2026-05-31")) {
        return 3;
      }
    }
    return 0;
  });
  EXPECT_EQ(Rows(store, kRanking), single);
}

TEST_F(ServerVenueTest, FourProcessesAddingTheSameDefaultSongsGetOneRowEach) {
  ScratchStore server(Backend::kServer);
  const std::string store = server.Create();
  constexpr int kSongs = 40;
  RunChildren(4, kChildrenLimit, [&](int child) {
    BasePtr base = MakeObject<Base>();
    if (!base->InitInterface(store)) {
      return 2;
    }
    for (int i = 0; i < kSongs; ++i) {
      // The same names, in other letter cases.
      DefaultSongStruct song{0, "Song " + std::to_string(i),
                             (child % 2 ? "d" : "D") + std::to_string(i) + ".mpg"};
      base->DefaultSong_AddNew(song);
    }
    return 0;
  });
  EXPECT_EQ(Rows(store, "SELECT count(*), count(DISTINCT upper(strfilename)) FROM defaultsong"),
            std::to_string(kSongs) + "|" + std::to_string(kSongs) + "\n");
}

TEST_F(ServerVenueTest, AnOwnerWhoIsNoSuperuserMakesTheStoreAndThePcRoleCannotChangeIt) {
  ScratchStore server(Backend::kServer);
  const std::string owner = server.Location();
  // Only what the grant gives: no CONNECT through PUBLIC either.
  QueryServer(owner, "REVOKE CONNECT ON DATABASE " + DatabaseName(owner) + " FROM PUBLIC");
  EXPECT_EQ(Rows(owner,
                 std::string("SELECT rolsuper FROM pg_roles WHERE rolname = '") + kOwnerRole + "'"),
            "f\n");
  ASSERT_NO_THROW(CreateRavelinDatabase(owner));
  const std::string pc = server.PcLocation(owner);
  EXPECT_NE(ErrorOf([&] { dao::Database::Open(pc); }), 0) << "the PC role got in ungranted";

  dao::Database::GrantAccess(owner, "", kPcRole);
  BasePtr base = Open(pc);
  RoomInfoStruct room;
  room.strRoomName = "R1";
  room.strRoomHost = "H1";
  EXPECT_GT(base->Room_AddNewInfo(room), 0);
  DefaultSongStruct song{0, "One", "one.mpg"};
  EXPECT_GT(base->DefaultSong_AddNew(song), 0);
  EXPECT_TRUE(base->Taxis_Build("2026-01-01", "2026-12-31"));
  dao::DatabasePtr db = base->GetBase()->BaseDatabase();
  for (const char* change : {"DROP TABLE Room", "ALTER TABLE Room ADD COLUMN x integer",
                             "CREATE TABLE Extra (a integer)", "TRUNCATE SongTaxis",
                             "CREATE INDEX Extra ON Room (lngRoomID)"}) {
    SCOPED_TRACE(change);
    EXPECT_NE(ErrorOf([&] { db->Execute(change); }), 0);
  }
  EXPECT_EQ(Rows(owner, "SELECT count(*) FROM room"), "1\n");
}

TEST_F(ServerVenueTest, RefusalsAtConnectAreToldApartFromAWrongPassword) {
  ScratchStore server(Backend::kServer);
  const std::string pc = server.Create();
  const std::string role = "ravelin_limited_" + std::to_string(getpid());
  RunOnServer("CREATE ROLE " + role + " LOGIN PASSWORD 'limited' CONNECTION LIMIT 0");
  const std::string password = PcPassword();
  ASSERT_NE(password, "");

  EXPECT_EQ(ErrorOf([&] { dao::Database::Open(pc, password + "x"); }), dao::kDaoErrBadPassword);
  EXPECT_EQ(ErrorOf([&] { dao::Database::Open(pc + " dbname=ravelin_none", password); }),
            dao::kDaoErrFileNotFound);
  EXPECT_EQ(ErrorOf([&] { dao::Database::Open(pc + " user=" + role, "limited"); }),
            dao::kDaoErrInUse);
  QueryServer(pc, "REVOKE CONNECT ON DATABASE " + DatabaseName(pc) + " FROM PUBLIC, " + kPcRole);
  EXPECT_EQ(ErrorOf([&] { dao::Database::Open(pc, password); }), dao::kDaoErrNoPermission);
  RunOnServer("DROP ROLE " + role);
}

TEST_F(ServerVenueTest, ABackslashCannotEndAQuotedTextWhereTheServerDefaultIsNotStandard) {
  ScratchStore server(Backend::kServer);
  const std::string pc = server.Create();
  QueryServer(pc, "ALTER DATABASE " + DatabaseName(pc) + " SET standard_conforming_strings = off");
  BasePtr base = Open(pc);
  RoomInfoStruct room;
  room.strRoomName = "R1";
  room.strRoomHost = "H1";
  ASSERT_GT(base->Room_AddNewInfo(room), 0);
  for (const char* name : {"evening", "night"}) {
    ASSERT_TRUE(base->Room_CreateBackup(name));
  }
  base->Room_DelBackup("\\')) OR true --");
  base->Room_DelBackup("\\' OR true --");
  EXPECT_NE(base->Room_HaveBackup("evening"), 0);
  EXPECT_EQ(Rows(pc, "SELECT count(DISTINCT strbackupname) FROM roombackup"), "2\n");
  // A name with a backslash is stored as it is.
  ASSERT_TRUE(base->Room_CreateBackup("back\\slash"));
  EXPECT_NE(base->Room_HaveBackup("back\\slash"), 0);
}

TEST_F(ServerVenueTest, TheStoresTablesAreFoundInPublicWhateverSchemaTheRoleOwns) {
  ScratchStore server(Backend::kServer);
  const std::string pc = server.Create();
  QueryServer(pc, std::string("CREATE SCHEMA ") + kPcRole + " AUTHORIZATION " + kPcRole +
                      "; CREATE TABLE " + kPcRole + ".song (lngsongid integer, x text); " +
                      "INSERT INTO " + kPcRole +
                      ".song SELECT g, 'x' FROM generate_series(1, 5) g" + "; ALTER TABLE " +
                      kPcRole + ".song OWNER TO " + kPcRole);
  BasePtr base = Open(pc);
  dao::DatabasePtr db = base->GetBase()->BaseDatabase();
  db->Execute("INSERT INTO Song (strSongName, strSignFile) VALUES ('One', 'ONE.MPG')");
  db->Execute("INSERT INTO Song (strSongName, strSignFile) VALUES ('Two', 'TWO.MPG')");
  EXPECT_EQ(base->Song_Count(), 2);
  EXPECT_EQ(Rows(pc, "SELECT count(*) FROM public.song"), "2\n");
  EXPECT_EQ(Rows(pc, std::string("SELECT count(*) FROM ") + kPcRole + ".song"), "5\n");
}

TEST_F(ServerVenueTest, TextWithANulIsRefusedNotCutShort) {
  ScratchStore server(Backend::kServer);
  const std::string pc = server.Create();
  dao::DatabasePtr db = dao::Database::Open(pc);
  const std::string nul("na\0me", 5);
  dao::RecordsetPtr rooms = db->OpenRecordset("SELECT * FROM Room");
  rooms->AddNew();
  rooms->SetField("strRoomName", Variant(nul));
  EXPECT_EQ(ErrorOf([&] { rooms->Update(); }), dao::kDaoErrEngine);
  rooms->CancelUpdate();
  rooms->AddNew();
  rooms->SetField("strRoomName", Variant(std::string("name")));
  rooms->Update();
  rooms = db->OpenRecordset("SELECT * FROM Room");
  rooms->Edit();
  rooms->SetField("strRoomName", Variant(nul));
  EXPECT_EQ(ErrorOf([&] { rooms->Update(); }), dao::kDaoErrEngine);
  EXPECT_EQ(Rows(pc, "SELECT strroomname FROM room"), "name\n");
}

TEST_F(ServerVenueTest, PasswordsAreMaskedInNamesAndInErrors) {
  ScratchStore server(Backend::kServer);
  const std::string pc = server.Create();
  const std::string password = PcPassword();
  ASSERT_NE(password, "");
  const std::string withPassword = pc + " password=" + password;
  BasePtr base = Open(withPassword);
  EXPECT_EQ(base->GetBase()->GetBasePath().find(password), std::string::npos)
      << base->GetBase()->GetBasePath();
  EXPECT_EQ(base->GetBase()->BaseDatabase()->GetName().find(password), std::string::npos);
  EXPECT_NE(base->GetBase()->GetBasePath().find("password=***"), std::string::npos);

  for (const std::string& bad :
       {std::string("postgresql://user:topsecret@[::1"),
        std::string("postgresql://user:top%zzsecret@localhost/db"),
        std::string("postgresql://user:topsecret@localhost:99999999/db"),
        std::string("host=127.0.0.1 port=1 password='topsecret connect_timeout=1")}) {
    SCOPED_TRACE(bad);
    BasePtr other = MakeObject<Base>();
    EXPECT_FALSE(other->InitInterface(bad));
    const std::string error = other->GetBase()->GetLastError();
    EXPECT_NE(error, "");
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
  }
}

TEST_F(ServerVenueTest, SessionSettingsArePinnedAndTimeoutsHaveDefaultsAConnectionMayOverride) {
  ScratchStore server(Backend::kServer);
  const std::string pc = server.Create();
  QueryServer(pc, "ALTER DATABASE " + DatabaseName(pc) +
                      " SET default_transaction_isolation = 'serializable'");
  auto setting = [](const dao::DatabasePtr& db, const std::string& name) {
    dao::RecordsetPtr value = db->OpenRecordset(
        "SELECT setting FROM pg_settings WHERE name = '" + name + "'", dao::dbOpenSnapshot);
    return value->GetField("setting").ToString();
  };
  dao::DatabasePtr db = dao::Database::Open(pc);
  EXPECT_EQ(setting(db, "search_path"), "public");
  EXPECT_EQ(setting(db, "standard_conforming_strings"), "on");
  EXPECT_EQ(setting(db, "default_transaction_isolation"), "read committed");
  EXPECT_EQ(setting(db, "lock_timeout"), "10000");
  EXPECT_EQ(setting(db, "idle_in_transaction_session_timeout"), "60000");
  EXPECT_EQ(setting(db, "statement_timeout"), "30000");
  dao::DatabasePtr own = dao::Database::Open(pc + " options='-c lock_timeout=3s'");
  EXPECT_EQ(setting(own, "lock_timeout"), "3000");
  EXPECT_EQ(setting(own, "statement_timeout"), "30000");
}

TEST_F(ServerVenueTest, VerifyFullWithTheServersCaConnectsOverTls) {
  const std::string ca = ServerFolder() + "/ca.crt";
  if (!std::ifstream(ca)) {
    GTEST_SKIP() << "the test server has no TLS (scripts/pg-server.sh start --tls)";
  }
  ScratchStore server(Backend::kServer);
  const std::string pc = server.Create();
  BasePtr base = Open(pc + " sslmode=verify-full sslrootcert=" + ca);
  dao::RecordsetPtr ssl = base->GetBase()->BaseDatabase()->OpenRecordset(
      "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()", dao::dbOpenSnapshot);
  EXPECT_TRUE(ssl->GetField("ssl").ToBool());
  RoomInfoStruct room;
  room.strRoomName = "R1";
  room.strRoomHost = "H1";
  EXPECT_GT(base->Room_AddNewInfo(room), 0);
  // A server certificate that the CA given did not sign is refused.
  EXPECT_FALSE(MakeObject<Base>()->InitInterface(
      pc + " sslmode=verify-full sslrootcert=" + ServerFolder() + "/other-ca.crt"));
}

}  // namespace
}  // namespace vod::test
