/*
 * Checks how a package script turns into a list of required records, a list of optional records
 * and the directive lines left over, and how the filled catalogue is then walked, selected from
 * and summed. The format rules sit in a table whose rows pair a script with the results expected
 * from it, and one parameterised body loads the script before it compares them. The later tests
 * drive the catalogue and a single record directly. Load, Required and Optional give results that
 * can be compared as whole vectors.
 */
#include "catalogue/package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue.h"

namespace {

using Records = std::vector<Record>;
using Lines = std::vector<std::string>;

// What a record reads as when no package line filled it. The header count fixes the length of a
// list, so a script with too few lines leaves records like this behind.
const Record kEmpty{0, "", "", 0};

struct ScriptCase {
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string script;
    Records required;
    Records optional;
    Lines directives;
};

// gtest finds this overload through the namespace of its argument. Without it a failure would
// print the parameter as raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

class ScriptLoading : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptLoading, FillsTheCatalogueAndTheDirectiveLines) {
    Packages what;
    // Loading has to come first, since it fills the catalogue that the next two lines read.
    EXPECT_EQ(Load(what, GetParam().script), GetParam().directives);
    EXPECT_EQ(Required(what), GetParam().required);
    EXPECT_EQ(Optional(what), GetParam().optional);
}

// The longest description a record keeps. The FieldWidths row appends more characters to it and
// expects exactly this text back.
const std::string k79(79, 'd');

// Sections go by order, not by header text: the first header opens the required list, the second
// the optional one, and lines before the first or after the third are directives. A CR ends a line
// and the byte after it is skipped whatever it is, so X5 reads as 5. Package lines are cut to 199
// characters: "1=a.zip=" is 8, the description 190 and the semicolon 1, so the y is lost and the
// flag stays 0. Directives keep 255, here N= and 253 more.
INSTANTIATE_TEST_SUITE_P(
    Format, ScriptLoading,
    testing::Values(
        ScriptCase{"NoHeaderMeansOnlyDirectives",
                   "N=REM A\r\n5=a.zip=desc;y\r\n\r\nP=LIBPATH=x\r\n",
                   {},
                   {},
                   {"N=REM A", "5=a.zip=desc;y", "", "P=LIBPATH=x"}},
        ScriptCase{"SingleHeaderHasNoOptionalRecords",
                   "[required=1]\r\n10=a.zip=Alpha;y\r\n",
                   {{10, "a.zip", "Alpha", 1}},
                   {},
                   {}},
        ScriptCase{"SectionsByOrder",
                   "N=before\r\n[r=1]\r\n1=r.zip=R;y\r\n[o=2]\r\n2=o.zip=O;n\r\n3=p.zip=P;y\r\n"
                   "[c=0]\r\nN=third\r\n[more=9]\r\nN=fourth\r\n",
                   {{1, "r.zip", "R", 1}},
                   {{2, "o.zip", "O", 0}, {3, "p.zip", "P", 1}},
                   {"N=before", "N=third", "N=fourth"}},
        ScriptCase{"CountZeroGivesAnEmptyList", "[required=0]\r\n[optional=0]\r\n", {}, {}, {}},
        ScriptCase{"FewerLinesThanTheCount",
                   "[required=3]\r\n7=a.zip=A;y\r\n[optional=2]\r\n",
                   {{7, "a.zip", "A", 1}, kEmpty, kEmpty},
                   {kEmpty, kEmpty},
                   {}},
        ScriptCase{"MoreLinesThanTheCountAreIgnored",
                   "[required=1]\r\n1=a.zip=A;y\r\n2=b.zip=B;y\r\n[optional=0]\r\n3=c.zip=C;y\r\n",
                   {{1, "a.zip", "A", 1}},
                   {},
                   {}},
        ScriptCase{"FieldWidths",
                   "[r=0]\r\n[o=4]\r\n"
                   "1=abcdefghi.zip=" +
                       k79 +
                       ";n\r\n"
                       "2=abcdefghij.zip=" +
                       k79 +
                       "e;n\r\n"
                       "3=f.zip=" +
                       k79 +
                       "efgh;y\r\n"
                       "4=f.zip=with=equals;then;y\r\n",
                   {},
                   {{1, "abcdefghi.zip", k79, 0},
                    {2, "abcdefghij.zi", k79, 0},
                    {3, "f.zip", k79, 1},
                    {4, "f.zip", "with=equals", 0}},
                   {}},
        ScriptCase{"SelectionByFirstCharacter",
                   "[r=1]\r\n1=a.zip=A;n\r\n[o=6]\r\n1=a=A;y\r\n2=b=B;yes, please\r\n3=c=C;n\r\n"
                   "4=d=D;Y\r\n5=e=E;x\r\n6=f=F;ny\r\n",
                   {{1, "a.zip", "A", 0}},
                   {{1, "a", "A", 1},
                    {2, "b", "B", 1},
                    {3, "c", "C", 0},
                    {4, "d", "D", 1},
                    {5, "e", "E", 0},
                    {6, "f", "F", 0}},
                   {}},
        ScriptCase{"RepeatedTerminatorsCountAsOne",
                   "[r=1]\r\n 42===a.zip=x=y;;;y;n\r\n",
                   {{42, "a.zip", "x=y", 1}},
                   {},
                   {}},
        ScriptCase{"MissingFieldsStayAsConstructed",
                   "[r=4]\r\n9=only.zip\r\n8\r\n\r\n-0x=a=B\r\n",
                   {{9, "only.zip", "", 0}, {8, "", "", 0}, kEmpty, {0, "a", "B", 0}},
                   {},
                   {}},
        ScriptCase{"HeaderCounts",
                   "[r]\r\n[o= +2junk]\r\n1=a=A;y\r\n2=b=B;y\r\n3=c=C;y\r\n",
                   {},
                   {{1, "a", "A", 1}, {2, "b", "B", 1}},
                   {}},
        ScriptCase{"NegativeCountIsZero", "[r=-3]\r\n1=a=A;y\r\n", {}, {}, {}},
        ScriptCase{"CrWithoutLfEatsTheNextByte",
                   "[r=2]\rX5=a.zip=A;y\rZ6=b.zip=B;y\r\n",
                   {{5, "a.zip", "A", 1}, {6, "b.zip", "B", 1}},
                   {},
                   {}},
        ScriptCase{"LoneLfIsPartOfTheLine", "N=A\nB\r\n", {}, {}, {"N=A\nB"}},
        ScriptCase{"FinalLineWithoutCrLfIsIgnored",
                   "[r=2]\r\n1=a.zip=A;y\r\n2=b.zip=B;y",
                   {{1, "a.zip", "A", 1}, kEmpty},
                   {},
                   {}},
        ScriptCase{
            "BytesAfterTheLastCrAreDropped", "N=A\r\n" + std::string(5000, '\0'), {}, {}, {"N=A"}},
        ScriptCase{"LongTailWithoutCr", "N=A\r\n" + std::string(5000, 'x'), {}, {}, {"N=A"}},
        ScriptCase{"ZeroByteEndsTheLineText", std::string("N=A\0B\r\n", 7), {}, {}, {"N=A"}},
        ScriptCase{"LongLineKeepsItsFirst255Characters",
                   "N=" + std::string(400, 'x') + "\r\nN=B\r\n",
                   {},
                   {},
                   {"N=" + std::string(253, 'x'), "N=B"}},
        ScriptCase{"LongPackageLineIsCutTo199",
                   "[r=1]\r\n1=a.zip=" + std::string(190, 'd') + ";y\r\n",
                   {{1, "a.zip", std::string(79, 'd'), 0}},
                   {},
                   {}}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });

// Asking for the next record without a successful first one must give null as well.
TEST(Packages, EmptyCatalogueHasNothingToWalk) {
    Packages what;
    EXPECT_EQ(what.GetFirstRequired(), nullptr);
    EXPECT_EQ(what.GetNextRequired(), nullptr);
    EXPECT_EQ(what.GetFirstOptional(), nullptr);
    EXPECT_EQ(what.GetNextOptional(), nullptr);
    EXPECT_EQ(what.GetTotalSize(), 0u);
}

TEST(Packages, WalkStaysAtItsEndOnceExhausted) {
    Packages what;
    Load(what, "[r=2]\r\n1=a=A;y\r\n2=b=B;y\r\n");
    ASSERT_NE(what.GetFirstRequired(), nullptr);
    ASSERT_NE(what.GetNextRequired(), nullptr);
    // Repeated calls past the end must neither wrap round nor run on; only GetFirstRequired starts
    // the walk again.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(what.GetNextRequired(), nullptr);
    }
    EXPECT_EQ(what.GetFirstRequired()->GetSize(), 1u);
}

// Each list stops at 65535 records, whatever its header asks for. The one package line still lands
// in record 0, and the second header is still recognised after the capped first section.
TEST(Packages, HugeHeaderCountsAreCappedInsteadOfExhaustingMemory) {
    Packages what;
    Load(what, "[r=4000000000]\r\n1=a=A;y\r\n[o=70000]\r\n");
    EXPECT_EQ(Required(what).size(), 65535u);
    EXPECT_EQ(Required(what)[0], (Record{1, "a", "A", 1}));
    EXPECT_EQ(Optional(what).size(), 65535u);
}

// Descriptions are the key for selecting, and they need not be unique: both optional records
// called Same change, while the required record of that name is left alone.
TEST(Packages, SetSelectedChangesEveryOptionalRecordWithThatDescription) {
    Packages what;
    Load(what, "[r=1]\r\n1=r=Same;y\r\n[o=3]\r\n2=a=Same;n\r\n4=b=Other;n\r\n8=c=Same;n\r\n");
    what.SetSelected(1, "Same");
    EXPECT_EQ(Optional(what),
              (Records{{2, "a", "Same", 1}, {4, "b", "Other", 0}, {8, "c", "Same", 1}}));
    // Required 1 plus the selected optional 2 and 8.
    EXPECT_EQ(what.GetTotalSize(), 11u);
    // Neither a prefix nor a different case matches, so the total stays at 11.
    what.SetSelected(1, "Sam");
    what.SetSelected(1, "same");
    EXPECT_EQ(what.GetTotalSize(), 11u);
    what.SetSelected(0, "Same");
    EXPECT_EQ(what.GetTotalSize(), 1u);
    EXPECT_EQ(Required(what), (Records{{1, "r", "Same", 1}}));
}

TEST(Packages, TotalSizeCountsRequiredWhateverTheirFlag) {
    Packages what;
    Load(what, "[r=2]\r\n100=a=A;n\r\n20=b=B;y\r\n[o=2]\r\n3=c=C;y\r\n4=d=D;n\r\n");
    // 100 + 20 + 3: the required record marked n counts too, the optional one marked n does not.
    EXPECT_EQ(what.GetTotalSize(), 123u);
    what.SetSelected(0, "C");
    EXPECT_EQ(what.GetTotalSize(), 120u);
}

// The sum wraps modulo 2^32: 4294967295 + 1 gives 0, and adding 3000000000 leaves just that.
TEST(Packages, TotalSizeIsA32BitSum) {
    Packages what;
    Load(what, "[r=2]\r\n4294967295=a=A;y\r\n1=b=B;y\r\n[o=1]\r\n3000000000=c=C;y\r\n");
    EXPECT_EQ(Required(what)[0].size, 4294967295u);
    EXPECT_EQ(what.GetTotalSize(), 3000000000u);
}

TEST(Pack, StoresCutTextsAndItsFlag) {
    pack p;
    EXPECT_EQ(p.GetSize(), 0u);
    EXPECT_STREQ(p.GetFileName(), "");
    EXPECT_STREQ(p.GetDescription(), "");
    EXPECT_EQ(p.IsSelected(), 0u);
    p.SetFileName("exactly13.zip");
    EXPECT_STREQ(p.GetFileName(), "exactly13.zip");
    // Fourteen characters, one more than the field keeps, so the final p is dropped.
    p.SetFileName("fourteen14.zip");
    EXPECT_STREQ(p.GetFileName(), "fourteen14.zi");
    p.SetFileName("short");
    EXPECT_STREQ(p.GetFileName(), "short");
    p.SetDescription(std::string(80, 'x').c_str());
    const pack& constant = p;
    EXPECT_EQ(std::string(constant.GetDescription()), std::string(79, 'x'));
    // The flag is stored as given and not reduced to 0 or 1.
    p.SetSelected(7);
    EXPECT_EQ(p.IsSelected(), 7u);
    // SetValues returns the size it read and leaves the flag alone: the line ends in n, yet the 7
    // set above survives.
    EXPECT_EQ(p.SetValues("12=x=y;n"), 12u);
    EXPECT_EQ(p.IsSelected(), 7u);
}

}  // namespace
