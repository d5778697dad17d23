// Row filters of postgres_changes bindings: what parses (and how), what is refused, and which
// records match, including values with commas and quotes, integers compared as text, NULL and
// missing columns.
#include <gtest/gtest.h>

#include "realtime/change_binding.h"
#include "realtime/row_filter.h"

namespace tulpor::realtime {
namespace {

using nlohmann::json;

// One record holding a string, an integer, a float, a null, and two strings with a comma or a
// double quote, so that each case below exercises one way a value becomes text and is compared.
const json kRow = {{"id", "q-1"},  {"clinic_id", "c-1"}, {"status", "waiting"}, {"queue_seq", 12},
                   {"price", 1.5}, {"notes", nullptr},   {"name", "Ali, Vali"}, {"quote", "a\"b"}};

TEST(RealtimeFilter, MatchesRecordsByColumnText) {
  struct Case {
    const char* filter;
    bool matches;
  };
  // The accepted operators here are eq, neq and in, each negatable with a not. prefix. The value
  // is everything after the operator's dot, so price=eq.1.5 compares against the text 1.5, and
  // queue_seq=eq.012 fails because 12 renders as the digits 12. The quote case is the filter text
  // quote=eq."a\"b", which is the quoted value a"b with its inner quote escaped by a backslash.
  const Case cases[] = {
      {"", true},
      {"status=eq.waiting", true},
      {"status=eq.called", false},
      {"status=neq.called", true},
      {"status=neq.waiting", false},
      {"status=in.(called,waiting)", true},
      {"status=in.(called,served)", false},
      {"status=not.in.(called,served)", true},
      {"status=not.eq.waiting", false},
      {"queue_seq=eq.12", true},  // an integer compares as its digits
      {"queue_seq=in.(11,12)", true},
      {"queue_seq=eq.012", false},
      {"price=eq.1.5", true},
      {"notes=eq.null", false},  // NULL matches nothing, negated or not
      {"notes=neq.x", false},
      {"notes=not.eq.x", false},
      {"missing=eq.x", false},
      {"status=eq.waiting,clinic_id=eq.c-1", true},  // all conditions hold
      {"status=eq.waiting,clinic_id=eq.c-2", false},
      {"name=eq.\"Ali, Vali\"", true},
      {"name=in.(\"Ali, Vali\",x)", true},
      {"name=eq.Ali", false},
      {"quote=eq.\"a\\\"b\"", true},
      {"status=eq.", false},  // an empty value is a value
  };
  // Every filter here must parse; ASSERT stops the whole test at the first one that does not and
  // prints the parser's error.
  for (const auto& c : cases) {
    const auto parsed = parse_filter(c.filter);
    ASSERT_TRUE(parsed.filter) << c.filter << ": " << parsed.error;
    EXPECT_EQ(parsed.filter->matches(kRow), c.matches) << c.filter;
  }
}

TEST(RealtimeFilter, RefusesMalformedFilters) {
  // In turn these lack an operator, use like or gt, have an empty column or one starting with a
  // digit or holding a hyphen, give an in list without brackets, unclosed, empty or with an empty
  // item, leave a quote unclosed, put text after a closing quote, or end in a stray comma or
  // bracket.
  for (const char* filter :
       {"status", "status=waiting", "status=like.wait%", "status=gt.1", "=eq.x", "1status=eq.x",
        "sta-tus=eq.x", "status=in.waiting", "status=in.(a,b", "status=in.()", "status=in.(a,,b)",
        "status=eq.\"open", "status=eq.\"a\"b", "a=eq.x,", "a=eq.x)"}) {
    const auto parsed = parse_filter(filter);
    EXPECT_FALSE(parsed.filter) << filter;
    // A refusal must come with a message, never only an empty result.
    EXPECT_FALSE(parsed.error.empty()) << filter;
  }
}

TEST(RealtimeBindings, ChecksTablesEventsAndFilterColumns) {
  // Only queues has known columns, so filter columns are checked against this list for queues
  // alone.
  const TableColumns columns = {{"queues", {"id", "clinic_id", "status", "doctor_id"}}};
  std::int64_t ids = 0;
  // Each call hands out the next id; this test checks only acceptance, so the ids are not
  // compared.
  const auto next = [&] { return ++ids; };
  struct Case {
    json list;
    std::string error;  // empty: accepted
  };
  // Event names pass in lower case, upper case or as *, and a missing table means every watched
  // table. Each refusal must give exactly the listed message, compared as text.
  const Case cases[] = {
      {nullptr, ""},
      {json::array(), ""},
      {json::array({{{"event", "*"}, {"schema", "public"}, {"table", "queues"}}}), ""},
      {json::array({{{"event", "insert"}, {"schema", "public"}, {"table", "queues"}}}), ""},
      // A watched table that does not exist yet is accepted (it never fires); its filter
      // columns cannot be checked.
      {json::array({{{"event", "INSERT"},
                     {"schema", "public"},
                     {"table", "emergency_calls"},
                     {"filter", "clinic_id=eq.x"}}}),
       ""},
      {json::array({{{"event", "*"}, {"schema", "public"}}}), ""},  // every watched table
      {json::array({{{"event", "*"}, {"schema", "public"}, {"table", "patients"}}}),
       "Jadval kuzatilmaydi: patients"},
      {json::array({{{"event", "*"}, {"schema", "auth"}, {"table", "queues"}}}),
       "Noma'lum sxema: auth"},
      {json::array({{{"event", "TRUNCATE"}, {"schema", "public"}, {"table", "queues"}}}),
       "Noma'lum hodisa: TRUNCATE"},
      {json::array(
           {{{"event", "*"}, {"schema", "public"}, {"table", "queues"}, {"filter", "nope=eq.1"}}}),
       "Filtrdagi ustun topilmadi: nope"},
      {json::array({{{"event", "*"}, {"schema", "public"}, {"table", 5}}}),
       "postgres_changes maydonlari matn bo'lishi kerak"},
      {json::object(), "postgres_changes ro'yxat bo'lishi kerak"},
  };
  // A case with an empty error expects a binding list; any other case expects no list and exactly
  // that error.
  for (const auto& c : cases) {
    const auto parsed = parse_bindings(c.list, columns, next);
    if (c.error.empty()) {
      EXPECT_TRUE(parsed.bindings) << c.list << ": " << parsed.error;
    } else {
      EXPECT_FALSE(parsed.bindings) << c.list;
      EXPECT_EQ(parsed.error, c.error) << c.list;
    }
  }
}

TEST(RealtimeBindings, RepliesWithTheClientsOwnValuesAndDistinctIds) {
  // The id source starts at 100, so the two bindings get 101 and 102 in list order.
  std::int64_t ids = 100;
  const json list = json::array({
      {{"event", "*"}, {"schema", "public"}, {"table", "queues"}, {"filter", "status=eq.x"}},
      {{"event", "insert"}, {"schema", "public"}, {"table", "queues"}},
  });
  // No table columns are given, and the filter on status is still accepted, as for a table whose
  // columns are unknown.
  const auto parsed = parse_bindings(list, {}, [&] { return ++ids; });
  ASSERT_TRUE(parsed.bindings);
  ASSERT_EQ(parsed.bindings->size(), 2u);
  // The client compares event, schema, table and filter with what it sent, strictly.
  EXPECT_EQ((*parsed.bindings)[0].reply, json({{"id", 101},
                                               {"event", "*"},
                                               {"schema", "public"},
                                               {"table", "queues"},
                                               {"filter", "status=eq.x"}}));
  // The reply keeps the client's lowercase insert as sent and has no filter key when none was
  // sent.
  EXPECT_EQ((*parsed.bindings)[1].reply,
            json({{"id", 102}, {"event", "insert"}, {"schema", "public"}, {"table", "queues"}}));

  db::RowChange change;
  change.table = "queues";
  change.kind = db::ChangeKind::Insert;
  change.record = {{"status", "x"}};
  // An insert is judged by its new record: status x satisfies the first binding's filter, and the
  // second binding has no filter.
  EXPECT_TRUE((*parsed.bindings)[0].wants(change));
  EXPECT_TRUE((*parsed.bindings)[1].wants(change));
  change.kind = db::ChangeKind::Delete;  // a delete is judged by the row before
  change.record = nullptr;
  change.old_record = {{"status", "x"}};
  // With record null, the first binding still matches through old_record, while the second, which
  // is for inserts only, rejects the delete.
  EXPECT_TRUE((*parsed.bindings)[0].wants(change));
  EXPECT_FALSE((*parsed.bindings)[1].wants(change));
  change.table = "transactions";
  // Neither binding names transactions, so the first rejects the change even though its filter
  // would match the row.
  EXPECT_FALSE((*parsed.bindings)[0].wants(change));
}

}  // namespace
}  // namespace tulpor::realtime
