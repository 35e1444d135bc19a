// The icon table: ids, labels, categories, keywords and path texts on the 24 × 24 grid.
#include "render/icon_lib/icon_lib.hpp"

namespace quirewell::render::icon_lib {
namespace {

using P = std::pair<bool, std::string_view>;

// Icon number n is built from two arrays: kn holds its search words and pn its path texts, and the
// row in kIcons joins the two by name. The row's spans only point into these arrays, which works
// because arrays at namespace scope live as long as the program does.
constexpr std::string_view k0[] = {"next", "forward", "east"};
// M begins a new stroke and L draws a straight line to an absolute point, so one text can hold
// several strokes. The shaft ends at (20, 12), and the head is a single stroke bent at that same
// point; moving the tip means changing both.
constexpr P p0[] = {{false, "M3.5 12 L20 12 M14 6 L20 12 L14 18"}};
constexpr std::string_view k1[] = {"back", "previous", "west"};
// This is the right arrow mirrored about the middle of the grid, x becoming 24 - x: 3.5 turns into
// 20.5 and 20 into 4.
constexpr P p1[] = {{false, "M20.5 12 L4 12 M10 6 L4 12 L10 18"}};
constexpr std::string_view k2[] = {"up", "north", "rise"};
// The left arrow with x and y exchanged; the down arrow is the right arrow treated the same way. A
// change to the proportions of one arrow has to be carried through the other three to keep them a
// matching set.
constexpr P p2[] = {{false, "M12 20.5 L12 4 M6 10 L12 4 L18 10"}};
constexpr std::string_view k3[] = {"down", "south", "fall"};
constexpr P p3[] = {{false, "M12 3.5 L12 20 M6 14 L12 20 L18 14"}};
constexpr std::string_view k4[] = {"reload", "repeat", "sync"};
// A takes a centre, a radius and two angles in degrees. As y points down, angles grow clockwise on
// screen, and this sweep of 270 degrees leaves its gap at the top. It ends at 12 + 7.5 × cos 225°
// = 6.7 in both x and y, which is the corner of the arrow head, so a new radius or end angle needs
// a new head too.
constexpr P p4[] = {{false, "A12 12 7.5 -45 225"}, {false, "M2.7 6.7 L6.7 6.7 L6.7 10.7"}};
constexpr std::string_view k5[] = {"exchange", "switch", "trade"};
// The lower arrow is the upper one turned half round about (12, 12): (4, 8) becomes (20, 16) and
// (15, 4) becomes (9, 20).
constexpr P p5[] = {{false, "M4 8 L19 8 M15 4 L19 8 L15 12 M20 16 L5 16 M9 12 L5 16 L9 20"}};
constexpr std::string_view k6[] = {"email", "letter", "message", "envelope"};
// R takes left, top, width, height and corner radius, so this box covers 3 to 21 across and 5.5 to
// 18.5 down. The flap starts at 3.5 and ends at 20.5, just inside the side edges.
constexpr P p6[] = {{false, "R3 5.5 18 13 1.5 M3.5 6.5 L12 13 L20.5 6.5"}};
constexpr std::string_view k7[] = {"talk", "conversation", "speech", "bubble"};
constexpr P p7[] = {{false, "M4 5 L20 5 L20 16 L10 16 L6 20 L6 16 L4 16 Z"}};
constexpr std::string_view k8[] = {"announce", "loud", "broadcast"};
constexpr P p8[] = {{false, "M3 10 L3 14 L7 14 L17 19 L17 5 L7 10 Z M7 14 L9 20"}};
constexpr std::string_view k9[] = {"notification", "alarm", "ring"};
constexpr P p9[] = {
    {false, "M6 17 L6 11 C6 7 8.5 4.5 12 4.5 C15.5 4.5 18 7 18 11 L18 17 L20 19 L4 19 L6 17 M10 21.5 L14 21.5"}};
constexpr std::string_view k10[] = {"tray", "incoming", "receive"};
constexpr P p10[] = {{false, "R3 4 18 16 1.5 M3 13 L8 13 L9.5 16 L14.5 16 L16 13 L21 13"}};
constexpr std::string_view k11[] = {"file", "page", "paper", "text"};
// The outline cuts its corner from (14, 3) to (19, 8), and the second stroke joins those two
// points through (14, 8) to draw the fold.
constexpr P p11[] = {{false, "M6 3 L14 3 L19 8 L19 21 L6 21 Z M14 3 L14 8 L19 8 M9 13 L16 13 M9 17 L16 17"}};
constexpr std::string_view k12[] = {"directory", "files", "storage"};
constexpr P p12[] = {{false, "M3 6 L9 6 L11 8 L21 8 L21 19 L3 19 Z"}};
constexpr std::string_view k13[] = {"date", "schedule", "month", "event"};
// The fill flag belongs to a whole path text, so the stroked frame and the solid day dots need one
// text each. O takes a centre and a radius. The header line runs from 3 to 21, exactly the width
// of the box.
constexpr P p13[] = {{false, "R3 5 18 16 2 M3 10 L21 10 M8 3 L8 7 M16 3 L16 7"},
                     {true, "O8 13.8 1.1 O12 13.8 1.1 O16 13.8 1.1 O8 17.4 1.1 O12 17.4 1.1"}};
constexpr std::string_view k14[] = {"paste", "list", "tasks"};
constexpr P p14[] = {{false, "R5 4 14 18 2 R9 2.5 6 3.5 1"}};
constexpr std::string_view k15[] = {"edit", "write", "draw"};
constexpr P p15[] = {{false, "M4 20 L5 15 L16 4 L20 8 L9 19 Z M14 6 L18 10"}};
constexpr std::string_view k16[] = {"work", "job", "business", "bag"};
constexpr P p16[] = {{false, "R3 7 18 13 2 M9 7 L9 4.5 L15 4.5 L15 7 M3 13 L21 13"}};
constexpr std::string_view k17[] = {"statistics", "graph", "report", "data"};
// The bars differ in top and height but share their foot: 12 + 7, 7 + 12 and 10 + 9 are all 19.
// The base line at 20.5 is stroked 2 units wide and so begins at 19.5, which leaves a gap of half
// a unit.
constexpr P p17[] = {{false, "M4 20.5 L20 20.5"}, {true, "R5.5 12 3 7 0 R10.5 7 3 12 0 R15.5 10 3 9 0"}};
constexpr std::string_view k18[] = {"user", "profile", "account"};
constexpr P p18[] = {{false, "O12 8 4 M4 21 C4 16 7.5 13.5 12 13.5 C16.5 13.5 20 16 20 21"}};
constexpr std::string_view k19[] = {"team", "people", "users"};
constexpr P p19[] = {
    {false,
     "O9 8 3.5 O17 9 2.5 M2.5 20 C2.5 15.5 5.5 13 9 13 C12.5 13 15.5 15.5 15.5 20 M16 13.5 C19 13.5 21.5 15.5 21.5 19"}};
constexpr std::string_view k20[] = {"happy", "face", "smile", "emoji"};
// The mouth runs from 30 to 150 degrees through 90, which is straight down here, so it passes
// through (12, 17) between ends at y 14.5. Negated angles would turn the smile into an arch above
// the centre.
constexpr P p20[] = {{false, "O12 12 9"}, {false, "A12 12 5 30 150"}, {true, "O9 9.5 1.2 O15 9.5 1.2"}};
// A keyword may hold a space, as "new user" does. Search tests the words of a query one by one, so
// "user new" finds this icon as well.
constexpr std::string_view k21[] = {"invite", "new user", "join"};
// The shoulder line stops at (14.5, 15) instead of coming down to the base as in the person icon,
// which leaves the lower right free for the plus centred on (19, 17).
constexpr P p21[] = {
    {false, "O10 8 4 M3 21 C3 16 6 13.5 10 13.5 C12 13.5 13.5 14 14.5 15 M19 13 L19 21 M15 17 L23 17"}};
constexpr std::string_view k22[] = {"id", "identity", "card", "employee"};
constexpr P p22[] = {{false, "R3 5 18 14 2 O9 11 2 M5.5 17 C5.5 14.5 12.5 14.5 12.5 17 M15 10 L19 10 M15 14 L19 14"}};
constexpr std::string_view k23[] = {"plant", "green", "eco"};
constexpr P p23[] = {{false, "M5 19 C5 9 11 4 20 4 C20 13 15 19 5 19 Z M5 19 L13 11"}};
constexpr std::string_view k24[] = {"pine", "forest", "wood"};
constexpr P p24[] = {{false, "M12 2.5 L5 12 L9 12 L4 18 L20 18 L15 12 L19 12 Z M12 18 L12 22"}};
constexpr std::string_view k25[] = {"tulip", "bloom", "garden", "spring"};
constexpr P p25[] = {
    {false,
     "M7 5 L9.5 8 L12 4 L14.5 8 L17 5 L17 10 C17 13 15 15 12 15 C9 15 7 13 7 10 Z M12 15 L12 22 M12 19 C10 17 8 17 6 17"}};
constexpr std::string_view k26[] = {"hill", "peak", "landscape"};
constexpr P p26[] = {{false, "M2 20 L9 8 L13 14 L16 10 L22 20 Z"}};
constexpr std::string_view k27[] = {"pet", "animal", "dog", "cat"};
// The four toes and the pad share one filled text. The pad is drawn with C, a cubic curve given by
// two control points and an end point, and Z closes it.
constexpr P p27[] = {
    {true,
     "O7 9 1.8 O10.5 6 1.8 O13.5 6 1.8 O17 9 1.8 M12 11 C8.5 11 6 15 6 17.5 C6 19.5 8 20 9.5 19.5 C11 19 13 19 14.5 19.5 C16 20 18 19.5 18 17.5 C18 15 15.5 11 12 11 Z"}};
constexpr std::string_view k28[] = {"sunny", "bright", "day"};
// The eight rays lie between 8 and 10 units from the centre, clear of the disc of radius 4.5. The
// diagonal ones have their ends rounded to a tenth: 12 - 10 × 0.707 is about 4.9 and 12 - 8 ×
// 0.707 about 6.3.
constexpr P p28[] = {
    {false,
     "O12 12 4.5 M12 2 L12 4 M12 20 L12 22 M2 12 L4 12 M20 12 L22 12 M4.9 4.9 L6.3 6.3 M17.7 17.7 L19.1 19.1 M4.9 19.1 L6.3 17.7 M17.7 6.3 L19.1 4.9"}};
constexpr std::string_view k29[] = {"cloudy", "overcast", "sky"};
constexpr P p29[] = {
    {false,
     "M7 18 C4 18 3 16 3 14.5 C3 12 5 10.5 7 10.8 C7.8 7.5 10 6 12.5 6 C16 6 18 8.5 18 11 C20 11 21.5 12.5 21.5 14.5 C21.5 16.5 20 18 18 18 Z"}};
constexpr std::string_view k30[] = {"rainy", "shower", "wet"};
// The cloud sits higher than in the plain cloud icon, its base at 14 instead of 18, to make room
// for the drops between 17 and 20.
constexpr P p30[] = {
    {false,
     "M7 14 C4 14 3 12.5 3 11 C3 9 5 7.5 7 7.8 C7.8 5 10 3.5 12.5 3.5 C16 3.5 18 6 18 8 C20 8 21.5 9.5 21.5 11 C21.5 12.8 20 14 18 14 Z M8 17 L7 20 M12 17 L11 20 M16 17 L15 20"}};
constexpr std::string_view k31[] = {"storm", "thunder", "bolt", "electric"};
constexpr P p31[] = {{true, "M13 2 L5 13.5 L11 13.5 L10 22 L19 9.5 L13 9.5 Z"}};
constexpr std::string_view k32[] = {"night", "crescent", "sleep"};
constexpr P p32[] = {
    {false,
     "M20 14.5 C18.5 18.5 14.5 21 10.5 20.5 C6 20 3 16 3.5 11.5 C4 7.5 7 4.5 10.5 3.5 C8.5 6.5 8.5 10.5 11 13 C13.5 15.5 17 16 20 14.5 Z"}};
constexpr std::string_view k33[] = {"snow", "winter", "cold", "frost"};
// Three lines cross at (12, 12), 60 degrees apart and about 10 units long on either side: the
// slanted ones end 8.7 across and 5 down or up from the centre.
constexpr P p33[] = {
    {false, "M12 2 L12 22 M3.3 7 L20.7 17 M3.3 17 L20.7 7 M9.5 3.5 L12 6 L14.5 3.5 M9.5 20.5 L12 18 L14.5 20.5"}};
constexpr std::string_view k34[] = {"water", "drop", "liquid"};
constexpr P p34[] = {
    {false,
     "M12 3 C12 3 5.5 10.5 5.5 14.5 C5.5 18.5 8.5 21 12 21 C15.5 21 18.5 18.5 18.5 14.5 C18.5 10.5 12 3 12 3 Z"}};
// Keywords need not be unique. "ring" also belongs to the bell, and a search for it lists the bell
// first because results keep the order of the table.
constexpr std::string_view k35[] = {"round", "ring", "dot"};
constexpr P p35[] = {{false, "O12 12 9"}};
constexpr std::string_view k36[] = {"box", "block", "rectangle"};
constexpr P p36[] = {{false, "R3.5 3.5 17 17 2.5"}};
constexpr std::string_view k37[] = {"pyramid", "delta", "three"};
constexpr P p37[] = {{false, "M12 3.5 L21 20 L3 20 Z"}};
constexpr std::string_view k38[] = {"favorite", "rating", "bookmark"};
// Outer and inner corners alternate, and the two halves mirror each other about x = 12: 14.9 pairs
// with 9.1, 21.5 with 2.5. Moving one corner calls for moving its partner.
constexpr P p38[] = {
    {false, "M12 2.5 L14.9 8.6 L21.5 9.4 L16.6 14 L17.9 20.6 L12 17.3 L6.1 20.6 L7.4 14 L2.5 9.4 L9.1 8.6 Z"}};
constexpr std::string_view k39[] = {"six", "polygon", "honeycomb"};
constexpr P p39[] = {{false, "M12 2.5 L20.2 7.2 L20.2 16.8 L12 21.5 L3.8 16.8 L3.8 7.2 Z"}};
// The star carries the spelling "favorite" and the heart "favourite", so the spelling in a query
// decides which of the two it finds.
constexpr std::string_view k40[] = {"love", "like", "favourite"};
constexpr P p40[] = {
    {false,
     "M12 20.5 C5 15.5 2.5 12 2.5 8.5 C2.5 5.5 5 3.5 7.5 3.5 C9.5 3.5 11 4.5 12 6 C13 4.5 14.5 3.5 16.5 3.5 C19 3.5 21.5 5.5 21.5 8.5 C21.5 12 19 15.5 12 20.5 Z"}};
constexpr std::string_view k41[] = {"done", "tick", "ok", "yes"};
constexpr P p41[] = {{false, "M4 12.5 L9.5 18 L20 6.5"}};
constexpr std::string_view k42[] = {"add", "new", "more"};
constexpr P p42[] = {{false, "M12 4 L12 20 M4 12 L20 12"}};
constexpr std::string_view k43[] = {"info", "about", "help", "details"};
constexpr P p43[] = {{false, "O12 12 9 M12 11 L12 17"}, {true, "O12 7.8 1.2"}};
constexpr std::string_view k44[] = {"caution", "danger", "alert"};
constexpr P p44[] = {{false, "M12 3 L22 20.5 L2 20.5 Z M12 9.5 L12 14"}, {true, "O12 17.3 1.1"}};
constexpr std::string_view k45[] = {"help", "unknown", "faq"};
constexpr P p45[] = {
    {false, "O12 12 9 M9.2 9.3 C9.2 7.5 10.5 6.6 12 6.6 C13.7 6.6 14.9 7.7 14.9 9.2 C14.9 11.5 12 11.8 12 14"},
    {true, "O12 17.2 1.1"}};
constexpr std::string_view k46[] = {"goal", "mark", "country", "finish"};
constexpr P p46[] = {{false, "M5 21 L5 3.5 M5 4 L18.5 4 L15.5 8.5 L18.5 13 L5 13"}};
constexpr std::string_view k47[] = {"idea", "light", "think"};
constexpr P p47[] = {
    {false,
     "M9 17 L9 14.5 C6.8 13 5.8 11 5.8 9 C5.8 5.5 8.6 3 12 3 C15.4 3 18.2 5.5 18.2 9 C18.2 11 17.2 13 15 14.5 L15 17 Z M9.5 20 L14.5 20"}};
constexpr std::string_view k48[] = {"computer", "notebook", "pc"};
constexpr P p48[] = {{false, "R4.5 5 15 10 1 M2 19 L22 19 L20.5 16 L3.5 16 Z"}};
constexpr std::string_view k49[] = {"phone", "cell", "smartphone"};
constexpr P p49[] = {{false, "R7 2.5 10 19 2"}, {true, "O12 18.3 1"}};
constexpr std::string_view k50[] = {"internet", "network", "signal"};
// The three arcs share the centre of the solid dot, (12, 19), and negative angles point upwards.
// The two inner arcs span 90 degrees and the outermost only 80, from -130 to -50.
constexpr P p50[] = {
    {false, "A12 19 4 -135 -45"}, {false, "A12 19 8 -135 -45"}, {false, "A12 19 12 -130 -50"}, {true, "O12 19 1.3"}};
constexpr std::string_view k51[] = {"screen", "display", "desktop"};
constexpr P p51[] = {{false, "R2.5 4 19 13 1.5 M12 17 L12 20.5 M8 20.5 L16 20.5"}};
constexpr std::string_view k52[] = {"charge", "energy", "level"};
// The charge bar stays one unit clear of the outline's inner edge at the left, top and bottom: the
// outline starts at 2.5, its stroke reaches 3.5, and the bar begins at 4.5.
constexpr P p52[] = {{false, "R2.5 7 17 10 1.5 M21.5 10.5 L21.5 13.5"}, {true, "R4.5 9 8 6 0"}};
constexpr std::string_view k53[] = {"programming", "developer", "brackets"};
constexpr P p53[] = {{false, "M8 6 L2.5 12 L8 18 M16 6 L21.5 12 L16 18 M14 4 L10 20"}};
constexpr std::string_view k54[] = {"on", "off", "shutdown", "switch"};
// The arc sweeps 290 degrees and leaves a gap of 70 centred on the top, where the upright line
// passes through from y 3 to 12.
constexpr P p54[] = {{false, "A12 13 8 -55 235 M12 3 L12 12"}};
constexpr std::string_view k55[] = {"auto", "drive", "vehicle"};
constexpr P p55[] = {{false, "M3 16 L3 12 L5.5 6.5 L18.5 6.5 L21 12 L21 16 Z M3 12 L21 12"},
                     {true, "O7 16.5 1.8 O17 16.5 1.8"}};
constexpr std::string_view k56[] = {"bike", "cycle", "ride"};
// The frame strokes start and end at the wheel centres, (6, 16) and (18, 16), so a wheel and its
// frame ends move together.
constexpr P p56[] = {{false, "O6 16 3.5 O18 16 3.5 M6 16 L10 9 L15 9 L18 16 M10 9 L12.5 16 L15 9 M9 6.5 L11.5 6.5"}};
constexpr std::string_view k57[] = {"plane", "flight", "travel"};
constexpr P p57[] = {
    {false,
     "M12 2.5 C13 2.5 13.5 3.5 13.5 5 L13.5 9.5 L21.5 14 L21.5 16 L13.5 13.5 L13.5 18.5 L16 20.5 L16 21.5 L12 20.5 L8 21.5 L8 20.5 L10.5 18.5 L10.5 13.5 L2.5 16 L2.5 14 L10.5 9.5 L10.5 5 C10.5 3.5 11 2.5 12 2.5 Z"}};
constexpr std::string_view k58[] = {"coach", "public transport", "transit"};
constexpr P p58[] = {{false, "R4 3 16 15 2 M4 11 L20 11 M7 18 L7 21 M17 18 L17 21"}, {true, "O8 14.5 1 O16 14.5 1"}};
constexpr std::string_view k59[] = {"boat", "sea", "sailing"};
constexpr P p59[] = {{false, "M11 3 L11 15 L4 15 Z M13 5 L13 15 L19 15 Z M3 18 L21 18 L18.5 21 L5.5 21 Z"}};
constexpr std::string_view k60[] = {"location", "place", "marker", "map", "travel"};
constexpr P p60[] = {
    {false, "M12 21.5 C12 21.5 5 14.5 5 9.5 C5 5.5 8 2.5 12 2.5 C16 2.5 19 5.5 19 9.5 C19 14.5 12 21.5 12 21.5 Z"},
    {false, "O12 9.5 2.5"}};

}  // namespace

// The order of the rows is visible outside: ICONS[0] is the first row and search results follow
// it. Rows of one category stand together. The k and p numbers match the row's position by
// convention only; a wrong pairing of them still compiles and gives an icon another's words or
// drawing.
const Icon kIcons[] = {
    {"arrow-right", "Arrow Right", Category::Arrows, k0, p0},
    {"arrow-left", "Arrow Left", Category::Arrows, k1, p1},
    {"arrow-up", "Arrow Up", Category::Arrows, k2, p2},
    {"arrow-down", "Arrow Down", Category::Arrows, k3, p3},
    {"refresh", "Refresh", Category::Arrows, k4, p4},
    {"swap", "Swap", Category::Arrows, k5, p5},
    {"mail", "Mail", Category::Communication, k6, p6},
    {"chat", "Chat", Category::Communication, k7, p7},
    {"megaphone", "Megaphone", Category::Communication, k8, p8},
    {"bell", "Bell", Category::Communication, k9, p9},
    {"inbox", "Inbox", Category::Communication, k10, p10},
    {"document", "Document", Category::Office, k11, p11},
    {"folder", "Folder", Category::Office, k12, p12},
    {"calendar", "Calendar", Category::Office, k13, p13},
    {"clipboard", "Clipboard", Category::Office, k14, p14},
    {"pencil", "Pencil", Category::Office, k15, p15},
    {"briefcase", "Briefcase", Category::Office, k16, p16},
    {"bar-chart", "Bar Chart", Category::Office, k17, p17},
    {"person", "Person", Category::People, k18, p18},
    {"group", "Group", Category::People, k19, p19},
    {"smiley", "Smiley", Category::People, k20, p20},
    {"person-add", "Add Person", Category::People, k21, p21},
    {"badge", "Name Badge", Category::People, k22, p22},
    {"leaf", "Leaf", Category::Nature, k23, p23},
    {"tree", "Pine Tree", Category::Nature, k24, p24},
    {"flower", "Tulip", Category::Nature, k25, p25},
    {"mountain", "Mountain", Category::Nature, k26, p26},
    {"paw", "Paw Print", Category::Nature, k27, p27},
    {"sun", "Sun", Category::Weather, k28, p28},
    {"cloud", "Cloud", Category::Weather, k29, p29},
    {"rain", "Rain", Category::Weather, k30, p30},
    {"lightning", "Lightning", Category::Weather, k31, p31},
    {"moon", "Moon", Category::Weather, k32, p32},
    {"snowflake", "Snowflake", Category::Weather, k33, p33},
    {"droplet", "Droplet", Category::Weather, k34, p34},
    {"circle", "Circle", Category::Shapes, k35, p35},
    {"square", "Square", Category::Shapes, k36, p36},
    {"triangle", "Triangle", Category::Shapes, k37, p37},
    {"star", "Star", Category::Shapes, k38, p38},
    {"hexagon", "Hexagon", Category::Shapes, k39, p39},
    {"heart", "Heart", Category::Symbols, k40, p40},
    {"check", "Check Mark", Category::Symbols, k41, p41},
    {"plus", "Plus", Category::Symbols, k42, p42},
    {"info", "Information", Category::Symbols, k43, p43},
    {"warning", "Warning", Category::Symbols, k44, p44},
    {"question", "Question", Category::Symbols, k45, p45},
    {"flag", "Flag", Category::Symbols, k46, p46},
    {"lightbulb", "Light Bulb", Category::Symbols, k47, p47},
    {"laptop", "Laptop", Category::Technology, k48, p48},
    {"mobile", "Mobile Phone", Category::Technology, k49, p49},
    {"wifi", "Wireless", Category::Technology, k50, p50},
    {"monitor", "Monitor", Category::Technology, k51, p51},
    {"battery", "Battery", Category::Technology, k52, p52},
    {"code", "Code", Category::Technology, k53, p53},
    {"power", "Power", Category::Technology, k54, p54},
    {"car", "Car", Category::Transport, k55, p55},
    {"bicycle", "Bicycle", Category::Transport, k56, p56},
    {"airplane", "Airplane", Category::Transport, k57, p57},
    {"bus", "Bus", Category::Transport, k58, p58},
    {"sailboat", "Sailboat", Category::Transport, k59, p59},
    {"map-pin", "Map Pin", Category::Transport, k60, p60},
};

// The header declares this name extern, which gives it external linkage, while kIcons stays
// private to this source. The span takes its length from the array, so a new row needs no count
// changed here.
const std::span<const Icon> ICONS{kIcons};

}  // namespace quirewell::render::icon_lib
