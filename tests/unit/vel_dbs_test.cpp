// Database access as its callers see it, on SQLite.
#include "vel_dbs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "config_tree.h"
#include "database.h"
#include "log_capture.h"

namespace {

using test::cs;
using test::errorOf;
using test::query;
using test::Row;
using test::Rows;
using test::run;
using test::single;
using testing::Test;

bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// Connected to an empty database in memory.
class Sqlite : public Test {
 protected:
  void SetUp() override {
    unsetenv("VEL_DBS_URL");
    ASSERT_EQ(dbsConnect(cs("sqlite::memory:")), 0) << dbsErrStr();
  }
  void TearDown() override { dbsDisconnect(); }
};

class SqliteShop : public Sqlite {
 protected:
  void SetUp() override {
    Sqlite::SetUp();
    run("CREATE TABLE customer (id INTEGER, name TEXT, credit NUMERIC(10,2))");
    run("INSERT INTO customer VALUES (1, 'Ada', 10.50), (2, 'Bob', NULL), (3, '', 7)");
  }
};

// --- Connection

class Connecting : public Test {
 protected:
  void SetUp() override {
    unsetSettings();
    test::clearLog();
  }
  void TearDown() override {
    dbsDisconnect();
    unsetSettings();
  }

  static void unsetSettings() {
    for (const char *ps : {"VEL_DBS_URL", "VEL_DBS_TIMEOUT_MS", "VEL_DBS_BUSY_MS", "VEL_DBS_STATEMENTS"}) {
      unsetenv(ps);
    }
  }

  test::ConfigTree tree;
  const std::string file = "sqlite:" + tree.path("shop.db");
};

TEST_F(Connecting, WithoutAUrlAStatementFailsWithAClearError) {
  EXPECT_TRUE(has(errorOf(dbsExecute(cs("SELECT 1"))), "call dbsConnect, or set VEL_DBS_URL"));
  EXPECT_EQ(dbsSqlCode(), -1);
  EXPECT_TRUE(has(errorOf(dbsPrepare(cs("SELECT 1"))), "call dbsConnect, or set VEL_DBS_URL"));
}

TEST_F(Connecting, TheFirstStatementConnectsToTheUrlOfTheEnvironment) {
  setenv("VEL_DBS_URL", file.c_str(), 1);
  run("CREATE TABLE t (a)");
  EXPECT_TRUE(std::filesystem::exists(tree.path("shop.db")));
}

TEST_F(Connecting, AUrlThatWasGivenGoesBeforeTheEnvironment) {
  setenv("VEL_DBS_URL", "sqlite:/no/such/directory/x.db", 1);
  ASSERT_EQ(dbsConnect(cs("sqlite::memory:")), 0);
  EXPECT_EQ(single("SELECT 1"), "1");
}

TEST_F(Connecting, AnotherConnectTakesThePlaceOfTheFirst) {
  ASSERT_EQ(dbsConnect(cs(file.c_str())), 0);
  run("CREATE TABLE t (a)");
  ASSERT_EQ(dbsPrepare(cs("SELECT a FROM t")), 0);
  ASSERT_EQ(dbsConnect(cs("sqlite::memory:")), 0);
  EXPECT_TRUE(has(errorOf(dbsOpen()), "dbsPrepare comes first"));
  EXPECT_TRUE(has(errorOf(dbsExecute(cs("INSERT INTO t VALUES (1)"))), "no such table: t"));
}

TEST_F(Connecting, AfterAFailedConnectTheNextStatementTriesThatUrlAgain) {
  const std::string later = "sqlite:" + tree.path("later/shop.db");
  setenv("VEL_DBS_URL", "sqlite::memory:", 1);
  const std::string why = errorOf(dbsConnect(cs(later.c_str())));
  EXPECT_TRUE(has(why, "cannot open " + later + ": unable to open database file")) << why;
  EXPECT_EQ(dbsSqlCode(), SQLITE_CANTOPEN);
  EXPECT_TRUE(has(errorOf(dbsExecute(cs("SELECT 1"))), "cannot open " + later));
  std::filesystem::create_directory(tree.path("later"));
  EXPECT_EQ(single("SELECT 1"), "1");
  EXPECT_TRUE(std::filesystem::exists(tree.path("later/shop.db")));
}

TEST_F(Connecting, DisconnectForgetsTheUrlAndIsNoFailureWithoutAConnection) {
  EXPECT_EQ(dbsDisconnect(), 0);
  ASSERT_EQ(dbsConnect(cs("sqlite::memory:")), 0);
  EXPECT_EQ(dbsDisconnect(), 0);
  EXPECT_TRUE(has(errorOf(dbsExecute(cs("SELECT 1"))), "no database is named"));
}

TEST_F(Connecting, ANullOrUnknownUrlIsRefused) {
  EXPECT_EQ(errorOf(dbsConnect(nullptr)), "[psUrl] is NULL");
  for (const char *ps : {"", "mysql:x", "SQLITE:x", "sqlite", "/data/x.db"}) {
    EXPECT_TRUE(has(errorOf(dbsConnect(cs(ps))), "expected sqlite:FILE")) << ps;
  }
  EXPECT_TRUE(has(errorOf(dbsConnect(cs("sqlite:"))), "found sqlite: alone"));
}

TEST_F(Connecting, APasswordStandsInNoErrorAndNoLogLine) {
  const char *const urls[] = {"postgres://me:geheim@host/db",
                              "DSN=x;PWD=geheim",
                              "odbc:DRIVER=/no/driver.so;Server=host;Uid=me;PWD=geheim",
                              "odbc:DRIVER=/no/driver.so;PWD={geheim;geheim};Database=d",
                              "odbc:DRIVER={/no/driver.so};PWD={a}};b=geheim};pqopt={password=geheim}",
                              "odbc:geheim;DSN=no_such_source",
                              "odbc:DSN=no_such_source;geheim"};
  for (const char *ps : urls) EXPECT_FALSE(has(errorOf(dbsConnect(cs(ps))), "geheim")) << dbsErrStr();
  for (const std::string &text : test::logTexts(0)) EXPECT_FALSE(has(text, "geheim")) << text;
}

TEST_F(Connecting, AnOdbcErrorNamesThePlaceAndTheSqlState) {
  const std::string why = errorOf(dbsConnect(cs("odbc:DSN=no_such_source;UID=me;PWD=x")));
  EXPECT_TRUE(has(why, "cannot connect to odbc:DSN=no_such_source;UID=me: [IM002] ")) << why;
}

TEST_F(Connecting, AFileThatIsNoDatabaseIsRefusedAtOnce) {
  tree.file("shop.db", std::string(4096, 'x'));
  EXPECT_TRUE(has(errorOf(dbsConnect(cs(file.c_str()))), "file is not a database"));
  EXPECT_EQ(dbsSqlCode(), SQLITE_NOTADB);
}

TEST_F(Connecting, SqlitesOwnUriFormOpensAFileForReadingOnly) {
  const std::string uri = "sqlite:file:" + tree.path("shop.db") + "?mode=ro";
  EXPECT_TRUE(has(errorOf(dbsConnect(cs(uri.c_str()))), "unable to open database file"));
  EXPECT_FALSE(std::filesystem::exists(tree.path("shop.db")));
  ASSERT_EQ(dbsConnect(cs(file.c_str())), 0);
  run("CREATE TABLE t (a)");
  ASSERT_EQ(dbsConnect(cs(uri.c_str())), 0);
  EXPECT_TRUE(has(errorOf(dbsExecute(cs("INSERT INTO t VALUES (1)"))), "readonly database"));
}

TEST_F(Connecting, ALimitThatIsNoNumberInItsRangeIsRefused) {
  struct Case {
    const char *name;
    const char *value;
  };
  for (const Case &c : {Case{"VEL_DBS_TIMEOUT_MS", "abc"}, Case{"VEL_DBS_TIMEOUT_MS", "-1"},
                        Case{"VEL_DBS_BUSY_MS", "5s"}, Case{"VEL_DBS_STATEMENTS", "0"},
                        Case{"VEL_DBS_STATEMENTS", "1001"}, Case{"VEL_DBS_BUSY_MS", "99999999999"}}) {
    setenv(c.name, c.value, 1);
    const std::string why = errorOf(dbsConnect(cs("sqlite::memory:")));
    EXPECT_TRUE(has(why, std::string(c.name) + ": expected a number from ")) << why;
    EXPECT_TRUE(has(why, "found [" + std::string(c.value) + "]")) << why;
    unsetenv(c.name);
  }
  EXPECT_EQ(dbsConnect(cs("sqlite::memory:")), 0);
}

TEST_F(Connecting, OnlyTheMakingOfAConnectionIsLogged) {
  ASSERT_EQ(dbsConnect(cs("sqlite::memory:")), 0);
  EXPECT_EQ(dbsExecute(cs("nonsense")), -1);
  EXPECT_EQ(single("SELECT 1"), "1");
  EXPECT_EQ(dbsDisconnect(), 0);
  EXPECT_EQ(test::logTexts(0), std::vector<std::string>{"connected to sqlite::memory:"});
  EXPECT_TRUE(test::logged(5, "connected to sqlite::memory:"));
}

TEST_F(Connecting, NothingOfAFileStaysOpenAfterDisconnect) {
  ASSERT_EQ(dbsConnect(cs(file.c_str())), 0);
  run("CREATE TABLE t (a)");
  ASSERT_EQ(test::prepareAndOpen("SELECT * FROM t"), 0);
  ASSERT_EQ(dbsDisconnect(), 0);
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code gone;
    EXPECT_NE(std::filesystem::read_symlink(entry, gone), tree.path("shop.db"));
  }
}

// --- Look-ups

TEST_F(SqliteShop, ALookUpDeliversItsFirstRow) {
  ASSERT_EQ(dbsPrepare(cs("SELECT id, name, credit FROM customer WHERE id = 1")), 0);
  ASSERT_EQ(dbsOpen(), 0);
  ASSERT_EQ(dbsColumnBuffer(), 0);
  ASSERT_EQ(dbsFetch(), 0);
  EXPECT_EQ(dbsColumnCount(), 3);
  EXPECT_EQ(test::fetchedRow(), (Row{"1", "Ada", "10.50"}));
  EXPECT_EQ(dbsClose(), 0);
}

TEST_F(SqliteShop, AllRowsComeInTheirOrder) {
  EXPECT_EQ(query("SELECT id, name FROM customer ORDER BY id DESC"),
            (Rows{{"3", ""}, {"2", "Bob"}, {"1", "Ada"}}));
}

TEST_F(SqliteShop, NoRowIsMinus3001EachTimeAndNoFailure) {
  const std::string before = dbsErrStr();
  ASSERT_EQ(test::prepareAndOpen("SELECT id FROM customer WHERE id = 77"), 0);
  EXPECT_EQ(dbsFetch(), -3001);
  EXPECT_EQ(dbsFetch(), -3001);
  EXPECT_EQ(dbsColumnCount(), 1);
  EXPECT_EQ(dbsErrStr(), before);
}

TEST_F(SqliteShop, BehindTheLastRowTheQueryDoesNotBeginAnew) {
  ASSERT_EQ(test::prepareAndOpen("SELECT id FROM customer WHERE id = 1"), 0);
  EXPECT_EQ(dbsFetch(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dbsFetch(), -3001);
  int nLen = 0;
  EXPECT_EQ(dbsGetField(0, &nLen), nullptr);
}

TEST_F(SqliteShop, NullHasLengthZeroAndAPointer) {
  ASSERT_EQ(test::prepareAndOpen("SELECT NULL, '', x'' "), 0);
  ASSERT_EQ(dbsFetch(), 0);
  for (int i = 0; i < 3; ++i) {
    int nLen = -1;
    EXPECT_NE(dbsGetField(i, &nLen), nullptr);
    EXPECT_EQ(nLen, 0);
  }
}

TEST_F(SqliteShop, AClosedQueryCanBeOpenedAgain) {
  ASSERT_EQ(dbsPrepare(cs("SELECT count(*) FROM customer")), 0);
  for (const char *ps : {"3", "4", "5"}) {
    ASSERT_EQ(dbsOpen(), 0);
    ASSERT_EQ(dbsFetch(), 0);
    EXPECT_EQ(test::fetchedRow(), Row{ps});
    ASSERT_EQ(dbsClose(), 0);
    run("INSERT INTO customer VALUES (4, 'Eve', 0)");
  }
}

TEST_F(SqliteShop, AnotherPrepareTakesThePlaceOfAnOpenQuery) {
  ASSERT_EQ(test::prepareAndOpen("SELECT id FROM customer"), 0);
  ASSERT_EQ(dbsFetch(), 0);
  ASSERT_EQ(dbsPrepare(cs("SELECT 'other'")), 0);
  EXPECT_TRUE(has(errorOf(dbsFetch()), "no cursor is open"));
  ASSERT_EQ(dbsOpen(), 0);
  ASSERT_EQ(dbsFetch(), 0);
  EXPECT_EQ(test::fetchedRow(), Row{"other"});
}

TEST_F(SqliteShop, ExecuteLeavesTheCurrentQueryAlone) {
  ASSERT_EQ(test::prepareAndOpen("SELECT id FROM customer ORDER BY id"), 0);
  ASSERT_EQ(dbsFetch(), 0);
  run("UPDATE customer SET name = 'Eve' WHERE id = 3");
  EXPECT_EQ(test::fetchedRow(), Row{"1"});
  ASSERT_EQ(dbsFetch(), 0);
  EXPECT_EQ(test::fetchedRow(), Row{"2"});
}

TEST_F(SqliteShop, ExecuteDropsRows) {
  run("SELECT * FROM customer");
  run("INSERT INTO customer VALUES (4, 'Eve', 1) RETURNING id");
  EXPECT_EQ(single("SELECT count(*) FROM customer"), "4");
}

TEST_F(SqliteShop, ExecuteThatChangesNothingSucceeds) {
  run("DELETE FROM customer WHERE id = 77");
}

TEST_F(SqliteShop, AStatementWithoutColumnsIsNoQuery) {
  ASSERT_EQ(test::prepareAndOpen("UPDATE customer SET name = 'x'"), 0);
  EXPECT_TRUE(has(errorOf(dbsColumnBuffer()), "returns no columns; expected a query"));
  EXPECT_EQ(dbsColumnCount(), 0);
  EXPECT_EQ(dbsFetch(), -3001);
}

TEST_F(SqliteShop, AStatementThatIsNoQueryRunsOnce) {
  ASSERT_EQ(test::prepareAndOpen("INSERT INTO customer VALUES (8, 'a', 1)"), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dbsFetch(), -3001);
  ASSERT_EQ(dbsClose(), 0);
  EXPECT_EQ(single("SELECT count(*) FROM customer WHERE id = 8"), "1");
}

TEST_F(SqliteShop, AChangeThatReturnsARowIsKeptWhenOnlyThatRowIsFetched) {
  ASSERT_EQ(test::prepareAndOpen("INSERT INTO customer VALUES (8, 'a', 1), (9, 'b', 2) RETURNING id"), 0);
  ASSERT_EQ(dbsFetch(), 0);
  EXPECT_EQ(test::fetchedRow(), Row{"8"});
  ASSERT_EQ(dbsClose(), 0);
  EXPECT_EQ(single("SELECT count(*) FROM customer WHERE id > 7"), "2");
}

// --- Calls out of order

TEST_F(SqliteShop, CallsThatComeTooEarlyFail) {
  int nLen = 77;
  EXPECT_TRUE(has(errorOf(dbsOpen()), "dbsPrepare comes first"));
  EXPECT_TRUE(has(errorOf(dbsColumnBuffer()), "no cursor is open"));
  EXPECT_TRUE(has(errorOf(dbsFetch()), "no cursor is open"));
  EXPECT_TRUE(has(errorOf(dbsColumnCount()), "no cursor is open"));
  EXPECT_EQ(dbsGetField(0, &nLen), nullptr);
  EXPECT_EQ(nLen, 0);
  ASSERT_EQ(test::prepareAndOpen("SELECT 1"), 0);
  EXPECT_EQ(dbsGetField(0, &nLen), nullptr);
  EXPECT_TRUE(has(dbsErrStr(), "dbsFetch comes first"));
}

TEST_F(SqliteShop, AnOpenCursorIsNotOpenedAgain) {
  ASSERT_EQ(test::prepareAndOpen("SELECT id FROM customer ORDER BY id"), 0);
  ASSERT_EQ(dbsFetch(), 0);
  EXPECT_TRUE(has(errorOf(dbsOpen()), "dbsClose comes first"));
  EXPECT_EQ(test::fetchedRow(), Row{"1"});
}

TEST_F(SqliteShop, CloseWithoutACursorSucceeds) {
  EXPECT_EQ(dbsClose(), 0);
  ASSERT_EQ(dbsPrepare(cs("SELECT 1")), 0);
  EXPECT_EQ(dbsClose(), 0);
  EXPECT_EQ(dbsClose(), 0);
}

TEST_F(SqliteShop, AColumnOutOfRangeIsNull) {
  ASSERT_EQ(test::prepareAndOpen("SELECT id, name FROM customer"), 0);
  ASSERT_EQ(dbsFetch(), 0);
  for (const int i : {-1, 2, 2147483647, -2147483647 - 1}) {
    int nLen = 77;
    EXPECT_EQ(dbsGetField(i, &nLen), nullptr);
    EXPECT_EQ(nLen, 0);
    EXPECT_TRUE(has(dbsErrStr(), "column " + std::to_string(i) + ": expected a position from 0 to 1"));
  }
  EXPECT_EQ(dbsGetField(0, nullptr), nullptr);
  EXPECT_STREQ(dbsErrStr(), "[pnLen] is NULL");
}

TEST_F(SqliteShop, ANullStatementIsRefused) {
  EXPECT_EQ(errorOf(dbsExecute(nullptr)), "[psSql] is NULL");
  EXPECT_EQ(errorOf(dbsPrepare(nullptr)), "[psSql] is NULL");
}

// --- Column bytes

TEST_F(Sqlite, ANumericColumnKeepsItsDeclaredScale) {
  run("CREATE TABLE price (a NUMERIC(10,2), b decimal ( 12 , 4 ), c NUMERIC(5), d NUMERIC, e TEXT)");
  run("INSERT INTO price VALUES (10.50, 1.5, 7.5, 10.50, 10.50), (-0.001, '-0.00005', -0.2, '7', 'x'), "
      "(1.005, 99.99995, 9.5, 1, ''), ('n/a', 12345678901234567890.1, NULL, x'00', NULL)");
  EXPECT_EQ(query("SELECT a, b, c, d, e FROM price"),
            (Rows{{"10.50", "1.5000", "8", "10.5", "10.5"},
                  {"0.00", "-0.0001", "0", "7", "x"},
                  {"1.01", "100.0000", "10", "1", ""},
                  {"n/a", "1.23456789012346e+19", "", std::string(1, '\0'), ""}}));
}

TEST_F(Sqlite, TheScaleIsTheColumnsNotTheExpressions) {
  run("CREATE TABLE price (a NUMERIC(10,2))");
  run("INSERT INTO price VALUES (10.50)");
  EXPECT_EQ(query("SELECT a AS x, a * 2, (SELECT a FROM price) FROM price"),
            (Rows{{"10.50", "21.0", "10.50"}}));
}

TEST_F(Sqlite, IntegersAndTextsComeAsTheyAre) {
  EXPECT_EQ(query("SELECT 9223372036854775807, -5, '007', ' a ', 0.1, 1e300"),
            (Rows{{"9223372036854775807", "-5", "007", " a ", "0.1", "1.0e+300"}}));
}

TEST_F(Sqlite, BytesOfAnyValueStandInAColumn) {
  std::string all;
  std::string hex;
  for (int i = 0; i < 256; ++i) {
    constexpr char kDigits[] = "0123456789abcdef";
    all += static_cast<char>(i);
    hex += kDigits[i / 16];
    hex += kDigits[i % 16];
  }
  EXPECT_EQ(single("SELECT x'" + hex + "'"), all);
  EXPECT_EQ(single("SELECT CAST(x'410042' AS TEXT)"), std::string("A\0B", 3));
  EXPECT_EQ(single("SELECT 'h\xc3\xa9llo'"), "h\xc3\xa9llo");
  EXPECT_EQ(single("SELECT '\xff\xfe'"), "\xff\xfe");
}

TEST_F(Sqlite, LongColumnsComeWhole) {
  constexpr size_t kSize = 5'000'000;
  const std::string text(kSize, 'x');
  run("CREATE TABLE t (a TEXT)");
  run("INSERT INTO t VALUES ('" + text + "')");
  EXPECT_EQ(single("SELECT a FROM t"), text);
  EXPECT_EQ(single("SELECT zeroblob(5000000)"), std::string(kSize, '\0'));
}

TEST_F(Sqlite, AColumnsBytesAreTheSameWhenReadAgain) {
  ASSERT_EQ(test::prepareAndOpen("SELECT 42, 'b', 1.5"), 0);
  ASSERT_EQ(dbsFetch(), 0);
  EXPECT_EQ(test::fetchedRow(), (Row{"42", "b", "1.5"}));
  EXPECT_EQ(test::fetchedRow(), (Row{"42", "b", "1.5"}));
}

TEST_F(Sqlite, ADatabaseInUtf16IsReadAsUtf8) {
  run("PRAGMA encoding = 'UTF-16le'");
  run("CREATE TABLE t (a TEXT)");
  run("INSERT INTO t VALUES ('h\xc3\xa9llo')");
  EXPECT_EQ(single("SELECT a FROM t"), "h\xc3\xa9llo");
  EXPECT_EQ(single("SELECT x'ff00e9'"), std::string("\xff\0\xe9", 3));
}

// --- Errors

TEST_F(Sqlite, BeforeTheFirstFailureThereIsNoCodeAndNoText) {
  EXPECT_EQ(dbsSqlCode(), 0);
  EXPECT_STREQ(dbsErrStr(), "");
}

TEST_F(Sqlite, AnErrorHasTheDatabasesCodeAndTextAndPlace) {
  EXPECT_EQ(errorOf(dbsExecute(cs("SELEC 1"))), "near \"SELEC\": syntax error, at byte 0 of the statement");
  EXPECT_EQ(dbsSqlCode(), SQLITE_ERROR);
  EXPECT_EQ(errorOf(dbsPrepare(cs("SELECT 1 FROM missing"))), "no such table: missing");
  run("CREATE TABLE t (a PRIMARY KEY)");
  run("INSERT INTO t VALUES (1)");
  EXPECT_EQ(errorOf(dbsExecute(cs("INSERT INTO t VALUES (1)"))), "UNIQUE constraint failed: t.a");
  EXPECT_EQ(dbsSqlCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
}

TEST_F(Sqlite, TheLastErrorStaysUntilTheNextOne) {
  errorOf(dbsExecute(cs("SELEC 1")));
  const std::string first = dbsErrStr();
  EXPECT_EQ(single("SELECT 1"), "1");
  EXPECT_EQ(query("SELECT 1 WHERE 0"), Rows{});
  EXPECT_EQ(dbsDisconnect(), 0);
  EXPECT_EQ(dbsErrStr(), first);
  EXPECT_EQ(dbsSqlCode(), SQLITE_ERROR);
  errorOf(dbsConnect(nullptr));
  EXPECT_STREQ(dbsErrStr(), "[psUrl] is NULL");
  EXPECT_EQ(dbsSqlCode(), -1);
}

TEST_F(Sqlite, AFailedPrepareLeavesNoQuery) {
  ASSERT_EQ(dbsPrepare(cs("SELECT 1")), 0);
  errorOf(dbsPrepare(cs("SELEC 1")));
  EXPECT_TRUE(has(errorOf(dbsOpen()), "dbsPrepare comes first"));
}

TEST_F(Sqlite, AQueryThatFailsInItsFirstRowFailsWhenOpenedAndIsGone) {
  ASSERT_EQ(dbsPrepare(cs("SELECT json_extract('{', '$.a')")), 0);
  EXPECT_EQ(errorOf(dbsOpen()), "malformed JSON");
  EXPECT_TRUE(has(errorOf(dbsOpen()), "dbsPrepare comes first"));
  EXPECT_EQ(dbsClose(), 0);
  EXPECT_EQ(single("SELECT 1"), "1");
}

TEST_F(Sqlite, AQueryThatFailsInALaterRowFailsInFetchAndDoesNotBeginAnew) {
  ASSERT_EQ(test::prepareAndOpen("SELECT json_extract(column1, '$') FROM (VALUES ('1'), ('{'), ('3'))"), 0);
  EXPECT_EQ(dbsFetch(), 0);
  EXPECT_EQ(errorOf(dbsFetch()), "malformed JSON");
  EXPECT_TRUE(has(errorOf(dbsFetch()), "no cursor is open"));
  EXPECT_EQ(dbsClose(), 0);
}

TEST_F(Sqlite, SeveralStatementsAreRefusedAndNoneOfThemRuns) {
  run("CREATE TABLE t (a)");
  for (const char *ps :
       {"INSERT INTO t VALUES (1); DELETE FROM t", "INSERT INTO t VALUES (1); nonsense",
        "INSERT INTO t VALUES (1);;/**/ 'open", "INSERT INTO t VALUES (1); -- c\n SELECT 1"}) {
    EXPECT_TRUE(has(errorOf(dbsExecute(cs(ps))), "expected one statement, found more text behind its end"))
        << ps;
    EXPECT_TRUE(has(errorOf(dbsPrepare(cs(ps))), "expected one statement")) << ps;
  }
  EXPECT_EQ(single("SELECT count(*) FROM t"), "0");
}

TEST_F(Sqlite, ASemicolonAndCommentsMayStandBehindAStatement) {
  for (const char *ps :
       {"SELECT 1;", "SELECT 1 ; ", "SELECT 1;;\n", "-- a\nSELECT 1; -- b", "/* ; */ SELECT 1 /* ; */"})
    EXPECT_EQ(single(ps), "1") << ps;
  EXPECT_EQ(single("SELECT 'a;b'"), "a;b");
}

TEST_F(Sqlite, AnEmptyStatementIsRefused) {
  for (const char *ps : {"", " \n", ";", "-- comment", "/* comment */"}) {
    EXPECT_EQ(errorOf(dbsExecute(cs(ps))), "the statement is empty; expected one SQL statement") << ps;
    EXPECT_EQ(errorOf(dbsPrepare(cs(ps))), "the statement is empty; expected one SQL statement") << ps;
  }
}

TEST_F(Sqlite, UnterminatedTextIsRefused) {
  EXPECT_EQ(errorOf(dbsExecute(cs("SELECT 'abc"))),
            "unrecognized token: \"'abc\", at byte 7 of the statement");
  EXPECT_TRUE(has(errorOf(dbsExecute(cs("SELECT \"abc"))), "unrecognized token"));
}

TEST_F(Sqlite, AParameterMarkerIsRefusedInsteadOfCountingAsNull) {
  EXPECT_TRUE(has(errorOf(dbsPrepare(cs("SELECT ?"))), "parameter marker, ?; write the value itself"));
  EXPECT_TRUE(has(errorOf(dbsExecute(cs("SELECT :name"))), "parameter marker, :name"));
  EXPECT_EQ(single("SELECT '?'"), "?");
}

// --- Safe settings

TEST_F(Sqlite, TextInDoubleQuotesIsANameAndNoText) {
  EXPECT_TRUE(has(errorOf(dbsPrepare(cs("SELECT \"abc\""))), "no such column: abc"));
}

TEST_F(Sqlite, OtherFilesAndForeignCodeAreOutOfReach) {
  const test::ConfigTree tree;
  EXPECT_EQ(dbsExecute(cs(("ATTACH '" + tree.path("x.db") + "' AS x").c_str())), -1);
  EXPECT_EQ(dbsExecute(cs(("VACUUM INTO '" + tree.path("x.db") + "'").c_str())), -1);
  EXPECT_FALSE(std::filesystem::exists(tree.path("x.db")));
  EXPECT_EQ(dbsExecute(cs("SELECT load_extension('libm.so.6')")), -1);
  EXPECT_TRUE(has(dbsErrStr(), "not authorized")) << dbsErrStr();
  EXPECT_EQ(single("SELECT fts3_tokenizer('simple')"), "");  // the address of a function
  EXPECT_EQ(errorOf(dbsExecute(cs("SELECT fts3_tokenizer('x', x'0000000000000000')"))),
            "fts3tokenize disabled");
}

TEST_F(Sqlite, TheSchemaCannotBeWrittenByHand) {
  run("CREATE TABLE t (a)");
  run("PRAGMA writable_schema = ON");
  EXPECT_TRUE(has(errorOf(dbsExecute(cs("UPDATE sqlite_schema SET sql = 'x'"))), "may not be modified"));
}

TEST_F(Sqlite, ASchemaReachesOnlyWhatIsHarmless) {
  run("CREATE VIEW v AS SELECT sql FROM sqlite_stmt");
  EXPECT_TRUE(has(errorOf(dbsPrepare(cs("SELECT * FROM v"))), "unsafe use of virtual table"));
}

TEST_F(Sqlite, ForeignKeysHold) {
  run("CREATE TABLE a (id INTEGER PRIMARY KEY)");
  run("CREATE TABLE b (a REFERENCES a)");
  EXPECT_EQ(errorOf(dbsExecute(cs("INSERT INTO b VALUES (1)"))), "FOREIGN KEY constraint failed");
}

// --- Limits

using Clock = std::chrono::steady_clock;

const char *const kEndless =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n";

TEST_F(Connecting, AStatementIsStoppedAfterItsTime) {
  setenv("VEL_DBS_TIMEOUT_MS", "50", 1);
  ASSERT_EQ(dbsConnect(cs("sqlite::memory:")), 0);
  const auto start = Clock::now();
  EXPECT_EQ(errorOf(dbsExecute(cs(kEndless))),
            "the statement was stopped after 50 ms; VEL_DBS_TIMEOUT_MS sets how long a statement may run");
  EXPECT_EQ(dbsSqlCode(), SQLITE_INTERRUPT);
  ASSERT_EQ(dbsPrepare(cs(kEndless)), 0);
  EXPECT_TRUE(has(errorOf(dbsOpen()), "stopped after 50 ms"));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(single("SELECT 1"), "1");
}

TEST_F(Connecting, RowsThatAreDroppedDoNotRestartTheTime) {
  setenv("VEL_DBS_TIMEOUT_MS", "50", 1);
  ASSERT_EQ(dbsConnect(cs("sqlite::memory:")), 0);
  EXPECT_TRUE(has(errorOf(dbsExecute(
                      cs("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n"))),
                  "stopped after 50 ms"));
}

TEST_F(Connecting, TheTimeOfAStatementIsItsOwn) {
  setenv("VEL_DBS_TIMEOUT_MS", "300", 1);
  ASSERT_EQ(dbsConnect(cs(file.c_str())), 0);
  run("CREATE TABLE t (a)");
  run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO t SELECT i "
      "FROM n");
  const std::string busyInEachRow = "SELECT (SELECT count(*) FROM t x WHERE x.a <> t.a) FROM t";
  ASSERT_EQ(test::prepareAndOpen(busyInEachRow), 0);
  ASSERT_EQ(dbsFetch(), 0);
  usleep(350'000);
  EXPECT_EQ(dbsFetch(), 0) << dbsErrStr();
  ASSERT_EQ(dbsPrepare(cs(busyInEachRow.c_str())), 0);
  usleep(350'000);
  EXPECT_EQ(dbsOpen(), 0) << dbsErrStr();
}

TEST_F(Connecting, AFileLockedByAnotherProcessIsWaitedFor) {
  setenv("VEL_DBS_BUSY_MS", "60", 1);
  ASSERT_EQ(dbsConnect(cs(file.c_str())), 0);
  run("CREATE TABLE t (a)");
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open(tree.path("shop.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = Clock::now();
  EXPECT_EQ(
      errorOf(dbsExecute(cs("INSERT INTO t VALUES (1)"))),
      "database is locked; VEL_DBS_BUSY_MS sets how long to wait for another process's lock, now 60 ms");
  EXPECT_EQ(dbsSqlCode() & 0xff, SQLITE_BUSY);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
  sqlite3_close(other);
  run("INSERT INTO t VALUES (1)");
  EXPECT_EQ(single("SELECT count(*) FROM t"), "1");
}

// --- Statements that are kept prepared

TEST_F(SqliteShop, MoreQueriesThanAreKeptCanBeUsedInTurn) {
  for (int nRound = 0; nRound < 3; ++nRound) {
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(single("SELECT " + std::to_string(i)), std::to_string(i));
    }
  }
}

TEST_F(SqliteShop, AKeptQuerySeesTheTableAsItIsNow) {
  const std::string all = "SELECT * FROM customer WHERE id = 1";
  EXPECT_EQ(query(all), (Rows{{"1", "Ada", "10.50"}}));
  run("ALTER TABLE customer ADD COLUMN town TEXT DEFAULT 'Rome'");
  EXPECT_EQ(query(all), (Rows{{"1", "Ada", "10.50", "Rome"}}));
  run("DROP TABLE customer");
  ASSERT_EQ(dbsPrepare(cs(all.c_str())), 0);
  EXPECT_EQ(errorOf(dbsOpen()), "no such table: customer");
  EXPECT_TRUE(has(errorOf(dbsPrepare(cs(all.c_str()))), "no such table: customer"));
}

// The statements that SQLite holds compiled, the asking one aside.
Rows compiled() {
  return query("SELECT sql FROM sqlite_stmt WHERE sql NOT LIKE '%sqlite_stmt%' ORDER BY sql");
}

TEST_F(Connecting, TheQueryNotUsedForLongestGoesFirst) {
  setenv("VEL_DBS_STATEMENTS", "3", 1);
  ASSERT_EQ(dbsConnect(cs("sqlite::memory:")), 0);
  for (const char *ps : {"SELECT 'a'", "SELECT 'b'", "SELECT 'a'"}) query(ps);
  EXPECT_EQ(compiled(), (Rows{{"SELECT 'a'"}, {"SELECT 'b'"}}));
  query("SELECT 'c'");
  EXPECT_EQ(compiled(), (Rows{{"SELECT 'a'"}, {"SELECT 'c'"}}));
}

TEST_F(Connecting, OneKeptQueryIsEnough) {
  setenv("VEL_DBS_STATEMENTS", "1", 1);
  ASSERT_EQ(dbsConnect(cs("sqlite::memory:")), 0);
  for (const char *ps : {"1", "2", "1"}) EXPECT_EQ(single(std::string("SELECT ") + ps), ps);
  EXPECT_EQ(compiled(), Rows{});
}

TEST_F(SqliteShop, AQueryThatFailedIsNotKept) {
  ASSERT_EQ(test::prepareAndOpen("SELECT json_extract('{', '$')"), -1);
  EXPECT_EQ(compiled(), Rows{});
  query("SELECT id FROM customer");
  EXPECT_EQ(compiled(), (Rows{{"SELECT id FROM customer"}}));
}

TEST_F(SqliteShop, WhatIsExecutedIsNotKept) {
  run("INSERT INTO customer VALUES (4, 'Eve', 1)");
  EXPECT_EQ(compiled(), Rows{});
}

// --- In a host of its own, written in C

class Host : public Test {
 protected:
  // Runs the host on statements; its output and, in the end, its exit status.
  std::string host(const std::string &arguments) const {
    const std::string command = "VEL_DBS_URL='" + url + "' '" VEL_DBS_HOST "' " + arguments + " 2>&1";
    FILE *const pipe = popen(command.c_str(), "r");
    std::string output;
    char piece[4096];
    for (size_t n = 0; (n = fread(piece, 1, sizeof piece, pipe)) > 0;) output.append(piece, n);
    return output + "status " + std::to_string(WEXITSTATUS(pclose(pipe)));
  }

  test::ConfigTree tree;
  std::string url = "sqlite:" + tree.path("shop.db");
};

TEST_F(Host, WhatWasWrittenIsThereForTheNextProcessWithoutADisconnect) {
  EXPECT_EQ(host("'CREATE TABLE t (a, b)' \"INSERT INTO t VALUES (1, 'x'), (2, NULL)\""), "status 0");
  EXPECT_EQ(host("'SELECT * FROM t'"), "[1][x]\n[2][]\nstatus 0");
}

TEST_F(Host, AFailureIsShownByCodeAndText) {
  EXPECT_EQ(host("'SELECT a FROM t'"), "1: no such table: t\nstatus 1");
}

TEST_F(Host, WithoutItsOwnLogAConnectionWritesNoLine) {
  EXPECT_EQ(host("'CREATE TABLE t (a)'"), "status 0");
  url = "sqlite:" + tree.path("no/shop.db");
  EXPECT_EQ(host("'SELECT 1'"), "14: cannot open " + url + ": unable to open database file\nstatus 1");
}

}  // namespace
