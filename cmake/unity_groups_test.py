"""Checks the scan of file-local names and the grouping of cmake/unity_groups.py."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unity_groups  # noqa: E402


class FileLocals(unittest.TestCase):
    CASES = [
        ("anonymous namespace: functions, classes, constants, aliases",
         """namespace {
            constexpr int kLimit = 3;
            struct Row { int a; };
            using Rows = std::vector<Row>;
            QString textOf(const Row& r) { return {}; }
            template <class F> void each(F&& f) { f(); }
            int counter = 0, other{1};
            }  // namespace""",
         {("", "kLimit"), ("", "Row"), ("", "Rows"), ("", "textOf"), ("", "each"),
          ("", "counter"), ("", "other")}),
        ("the enclosing named namespaces qualify the names; nested spelling too",
         """namespace qx::engine { namespace { void helper(); } }
            namespace qx { namespace ado { namespace { int helper = 1; } } }""",
         {("qx::engine", "helper"), ("qx::ado", "helper")}),
        ("static functions and variables at namespace scope; not members, not local statics",
         """static int depth(const Node& n) { static int calls = 0; return ++calls; }
            namespace qx { static const char* const kName = "x"; }
            int Widget::count() const { static int n; return n; }
            class Holder { static int shared; };
            int visible(int x);""",
         {("", "depth"), ("qx", "kName")}),
        ("comments, literals and preprocessor lines hide what they hold",
         """// namespace { void commented(); }
            /* static void blocked(); */
            #define MAKE(x) namespace { int x; }
            const char* text = "namespace { void quoted(); }";
            const char* raw = R"(static void raw();)";
            char brace = '{';
            namespace { char close = '}'; int value = 1'000; }""",
         {("", "close"), ("", "value")}),
        ("test macros and using-declarations are no declarations of a name",
         """namespace {
            using qx::com::ComError;
            TEST(Suite, Case) { EXPECT_TRUE(true); }
            class Fixture : public ::testing::Test {};
            TEST_F(Fixture, Case) {}
            }""",
         {("", "Fixture")}),
        ("a body's braces and what follows a class",
         """namespace {
            struct Point { int x; int y; } origin;
            void draw() { if (true) { int inner = 0; } }
            auto made = [] { return 1; }();
            const std::map<int, int> table = {{1, 2}, {3, 4}};
            int after = 2;
            }""",
         {("", "Point"), ("", "draw"), ("", "made"), ("", "table"), ("", "after")}),
    ]

    def test_cases(self):
        for title, text, expected in self.CASES:
            with self.subTest(title):
                self.assertEqual(unity_groups.file_locals(text), expected)


class Groups(unittest.TestCase):
    NAMES = {
        "a.cpp": {("qx", "helper")},
        "b.cpp": {("qx::engine", "helper")},   # inside a's namespace: may not meet a
        "c.cpp": {("qx::ado", "other")},
        "d.cpp": set(),
        "e.cpp": {("qx::ado", "helper")},      # beside b's namespace, but inside a's
        "f.cpp": {("zz", "helper")},           # unrelated namespace
    }

    def groups(self, members, batch, pairs=()):
        return unity_groups.groups_of(members, batch, self.NAMES.__getitem__,
                                      {frozenset(p) for p in pairs})

    def test_first_fit(self):
        cases = [
            ("names that meet go apart; the others fill the first group with room",
             ["a.cpp", "b.cpp", "c.cpp", "d.cpp", "e.cpp", "f.cpp"], 8, [],
             [["a.cpp", "c.cpp", "d.cpp", "f.cpp"], ["b.cpp", "e.cpp"]]),
            ("a group holds at most the batch",
             ["c.cpp", "d.cpp", "f.cpp"], 2, [], [["c.cpp", "d.cpp"], ["f.cpp"]]),
            ("a listed pair never shares a group",
             ["c.cpp", "d.cpp", "f.cpp"], 8, [("d.cpp", "c.cpp")],
             [["c.cpp", "f.cpp"], ["d.cpp"]]),
        ]
        for title, members, batch, pairs, expected in cases:
            with self.subTest(title):
                self.assertEqual(self.groups(members, batch, pairs), expected)


if __name__ == "__main__":
    unittest.main()
