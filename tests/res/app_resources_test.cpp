// The program's resources as the dialogs and the main dialog's start-up read
// them: template order and flags, pixel sizes, texts, string 101, icon 128.
#include "res/AppResources.h"
#include "models/ColorModels.h"
#include "res/ResourceIds.h"
#include "support/GdiTest.h"

#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>

using platform::res::DialogItem;
using platform::res::DialogTemplate;

namespace {

// Dialog units to pixels with base units 6 x 13, rounded as MulDiv rounds.
int MulDiv(int a, int b, int c) {
    // The product is formed in double, and lround takes halves away from zero: 5 * 6 / 4 = 7.5
    // becomes 8.
    return int(std::lround(double(a) * b / c));
}
// Converts the edges, not the size, so the pixel width depends on the position. One unit wide at x
// = 0 spans 0 to 2 (1.5 rounded), but at x = 1 it spans 2 to 3.
RECT Pixels(const DialogItem& item) {
    return RECT{MulDiv(item.x, 6, 4), MulDiv(item.y, 13, 8), MulDiv(item.x + item.cx, 6, 4),
                MulDiv(item.y + item.cy, 13, 8)};
}

// Registers before each lookup, so a test can run alone or in any order. Callers keep the returned
// reference across further calls, so registering again must not move or replace the templates.
// Throwing makes a missing template fail the test instead of dereferencing null.
const DialogTemplate& Template(int id) {
    RegisterAppResources();
    const DialogTemplate* t = platform::res::FindDialogTemplate(id);
    if (!t)
        throw std::runtime_error("template missing");
    return *t;
}

// Returns the first match, so for the repeated id -1 it finds just the first such item. The result
// is null when the id is absent, and the tests dereference it directly, so they must ask for ids
// the template holds.
const DialogItem* ItemWithId(const DialogTemplate& t, int id) {
    for (const DialogItem& item : t.items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// One letter per control: its kind, then 'G' for WS_GROUP and 'T' for
// WS_TABSTOP, so a whole template's order and flags read as one line.
std::string Layout(const DialogTemplate& t) {
    std::string out;
    for (const DialogItem& item : t.items) {
        if (!out.empty())
            out += ' ';
        // The low four bits hold the button type. They are a value, not separate flags, so they
        // are compared whole; a type not named below counts as "push".
        DWORD type = item.style & 0xF;
        if (item.className == "Button")
            out += type == BS_GROUPBOX          ? "box"
                   : type == BS_AUTORADIOBUTTON ? "radio"
                   : type == BS_DEFPUSHBUTTON   ? "default"
                   : type == BS_AUTOCHECKBOX    ? "check"
                                                : "push";
        else if (item.className == "Static")
            out += (item.style & SS_TYPEMASK) == SS_CENTER ? "centre"
                   : (item.style & SS_TYPEMASK) == SS_ICON ? "icon"
                                                           : "left";
        else
            out += item.className;
        // G is added before T, so a control with both flags always reads GT.
        if (item.style & WS_GROUP)
            out += 'G';
        if (item.style & WS_TABSTOP)
            out += 'T';
    }
    return out;
}

// Keeps repeated ids such as -1, so the list lines up item by item with the words from Layout.
std::vector<int> Ids(const DialogTemplate& t) {
    std::vector<int> ids;
    for (const DialogItem& item : t.items)
        ids.push_back(item.id);
    return ids;
}

TEST(AppResources, MainDialogInTemplateOrder) {
    const DialogTemplate& t = Template(IDD_EXPLORER_DIALOG);
    EXPECT_EQ(t.caption, "Tintara");
    EXPECT_EQ(t.cx, 504);
    EXPECT_EQ(t.cy, 300) << "the colour row adds 18 units below the rest";
    EXPECT_EQ(t.style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                           DS_MODALFRAME | DS_SETFONT);
    EXPECT_EQ(t.exStyle, WS_EX_APPWINDOW);
    EXPECT_EQ(t.fontName, "MS Sans Serif");
    EXPECT_EQ(t.pointSize, 8);
    // Order matters because it sets the tab order, and a group runs from one WS_GROUP item to the
    // next. Matched with the layout below, the radio buttons form groups of three, four and two.
    // The default button is item 1030, while IDOK, which is 1, is an ordinary push button.
    EXPECT_EQ(Ids(t), (std::vector<int>{1029, 1015, 1016, 1017, 1023, 1024, 1025, 1026, 1027,
                                        1028, 1030, 1,    1012, 1014, 1010, 1013, 1011, -1,
                                        1018, 1019, 1020, 1021, 1022, -1,   1031, -1,   1033, 1045,
                                        1040, 1041, 1042, 1043}));
    EXPECT_EQ(Layout(t), "SysTabControl32GT radioG radio radio radioG radio radio radio radioG "
                         "radio defaultGT pushT centreG left pushGT centre pushGT box leftG leftG "
                         "leftG leftG leftG box centreG box box leftG EditGT pushT pushT checkT");
    for (const DialogItem& item : t.items) {
        // Masking first lets the other style bits differ while both of these must be set.
        EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), DWORD(WS_CHILD | WS_VISIBLE)) << item.id;
        // Only the plane and the strip carry an extended style; every other control must have
        // exactly 0.
        bool custom = item.id == IDC_PLANE || item.id == IDC_STRIP;
        EXPECT_EQ(item.exStyle, custom ? DWORD(WS_EX_NOPARENTNOTIFY) : 0u) << item.id;
    }
    // Line breaks between letters stack the vertical captions one letter per line, while the
    // horizontal one is spread with spaces.
    const std::map<int, std::string> texts = {
        {IDC_CHANNEL0, "C -  Cyan"},
        {IDC_CHANNEL1, "M -  Magenta"},
        {IDC_CHANNEL2, "Y -  Yellow"},
        {IDC_LABEL3, "K -  Black"},
        {IDC_SHOW_SPHERE, "Show &Sphere"},
        {IDOK, "E&xit"},
        {IDC_VERTICAL_CAPTION, "M\na\ng\ne\nn\nt\na"},
        {IDC_STRIP_CAPTION, "C\ny\na\nn"},
        {IDC_HORIZONTAL_CAPTION, "Y e l l o w"},
        {IDC_PLANE, ""},
        {IDC_MODEL_TABS, "Tab4"},
        {IDC_ANGLES_GROUP, "Angles"},
        {IDC_CODE_LABEL, "Co&de"},
        {IDC_CODE, ""},
        {IDC_COPY_CODE, "C&opy"},
        {IDC_PICK, "&Eyedropper"},
        {IDC_GAMUT, "Gam&ut"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(ItemWithId(t, id)->text, text) << id;
}

// The mnemonic letter of a control text (upper case), or 0 without one.
char Mnemonic(const std::string& text) {
    // A doubled ampersand is a literal one and is skipped as a pair, so "A&&B" gives 0 and "E&xit"
    // gives X. Stopping one short of the end ignores a trailing ampersand, which has no letter
    // after it. The cast below is needed because toupper is undefined for negative values.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&' && text[i + 1] == '&')
            ++i;
        else if (text[i] == '&')
            return char(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// The colour row's mnemonics are letters no other control of the main dialog
// uses in any model (the channel labels change with the model, the rest of
// the template stays), and no two controls of the other dialogs share one.
TEST(AppResources, MnemonicsOfTheColourRowAreUnique) {
    const DialogTemplate& main = Template(IDD_EXPLORER_DIALOG);
    const std::set<int> row = {IDC_CODE_LABEL, IDC_COPY_CODE, IDC_PICK, IDC_GAMUT};
    const std::set<int> channels = {IDC_CHANNEL0, IDC_CHANNEL1, IDC_CHANNEL2, IDC_LABEL3};
    // A multimap keeps each user of a letter, so a count above 1 reveals a clash. Texts without a
    // mnemonic gather under key 0, which is never looked up.
    std::multimap<char, std::string> users;
    // The template's own channel labels are left out because they are only one model's texts; the
    // labels of all models are added from the table below.
    for (const DialogItem& item : main.items)
        if (!channels.count(item.id))
            users.emplace(Mnemonic(item.text), item.text);
    for (int m = 0; m < kModelCount; ++m)
        for (const char* label : g_modelTable[m].channelLabel)
            users.emplace(Mnemonic(label), label);
    for (const DialogItem& item : main.items) {
        if (!row.count(item.id))
            continue;
        char letter = Mnemonic(item.text);
        // Comes before the count, since a missing mnemonic would otherwise look up the shared key
        // 0.
        ASSERT_NE(letter, 0) << item.text;
        // The one user allowed is the control itself. "Co&de" claims D, for example, so no other
        // control and no channel label of any model may use D.
        EXPECT_EQ(users.count(letter), 1u) << "'" << letter << "' of \"" << item.text << '"';
    }
    for (int id : {IDD_SPHERE_DIALOG, IDD_ABOUTBOX}) {
        // Starts empty for each dialog, so the two dialogs may use the same letters as each other.
        std::set<char> seen;
        for (const DialogItem& item : Template(id).items) {
            char letter = Mnemonic(item.text);
            if (letter) {
                EXPECT_TRUE(seen.insert(letter).second) << id << ": " << item.text;
            }
        }
    }
}

TEST(AppResources, ControlsMapToTheirPixelSizes) {
    struct Case {
        int dialog, id, width, height;
    };
    // Odd unit counts give half pixels, so some sizes depend on edge rounding. The strip's 40
    // pixels come from 27 units, or 40.5, with a left edge that rounds up. Moving a control by one
    // unit can therefore change its pixel size.
    const Case cases[] = {
        {IDD_EXPLORER_DIALOG, IDC_PLANE, 384, 416},
        {IDD_EXPLORER_DIALOG, IDC_STRIP, 40, 416},
        {IDD_EXPLORER_DIALOG, IDC_SWATCH, 98, 190},
        {IDD_SPHERE_DIALOG, IDC_SPHERE_VIEW, 180, 195},
        {IDD_SPHERE_DIALOG, IDC_SPHERE_SLIDER, 35, 182},
    };
    for (const Case& c : cases) {
        RECT r = Pixels(*ItemWithId(Template(c.dialog), c.id));
        EXPECT_EQ(r.right - r.left, c.width) << c.id;
        EXPECT_EQ(r.bottom - r.top, c.height) << c.id;
    }
}

TEST(AppResources, AboutBoxAndSphereDialog) {
    const DialogTemplate& about = Template(IDD_ABOUTBOX);
    EXPECT_EQ(about.caption, "About Pigmenta");
    EXPECT_EQ(about.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    EXPECT_EQ(about.cx, 190);
    EXPECT_EQ(about.cy, 60);
    EXPECT_EQ(Layout(about), "defaultGT icon left left left");
    EXPECT_EQ(about.items[0].id, IDOK);
    EXPECT_EQ(about.items[0].text, "OK");
    // The icon static names icon 128, which the application's instance loads.
    ASSERT_EQ(about.items[1].text, "#128");
    // Dropping the "#" leaves the number to load. The text has been asserted just before, so stoi
    // cannot meet anything but digits here.
    EXPECT_NE(LoadIcon(platform::res::AppInstance(),
                       MAKEINTRESOURCE(std::stoi(about.items[1].text.substr(1)))),
              nullptr);
    EXPECT_NE(about.items[3].text.find("Tintara"), std::string::npos);
    EXPECT_NE(about.items[3].text.find("1.0"), std::string::npos);
    EXPECT_NE(about.items[4].text.find('\n'), std::string::npos) << "two lines";

    const DialogTemplate& sphere = Template(IDD_SPHERE_DIALOG);
    EXPECT_EQ(sphere.caption, "ViverEverar");
    // The style must lack WS_VISIBLE, unlike the main dialog, which has it.
    EXPECT_EQ(sphere.style & WS_VISIBLE, 0u) << "created hidden";
    EXPECT_EQ(sphere.cx, 247);
    EXPECT_EQ(sphere.cy, 172);
    EXPECT_EQ(Layout(sphere),
              "msctls_trackbar32T box box leftG leftG leftG leftG defaultT ComboBoxT");
    // Id 1030 appears here as a static text and in the main dialog as a button, so an id is
    // meaningful only together with its dialog.
    EXPECT_EQ(Ids(sphere), (std::vector<int>{1034, -1, -1, -1, -1, -1, 1030, 1, 1035}));
    const DialogItem& slider = sphere.items[0];
    EXPECT_EQ(slider.style & (TBS_VERT | TBS_AUTOTICKS), TBS_VERT | TBS_AUTOTICKS);
    const DialogItem& combo = sphere.items[8];
    EXPECT_EQ(combo.style & 0xF, CBS_DROPDOWNLIST);
    // Masking both bits and expecting one proves that the scroll bar is present and sorting is
    // absent.
    EXPECT_EQ(combo.style & (CBS_SORT | WS_VSCROLL), WS_VSCROLL) << "unsorted, with a scroll bar";
    EXPECT_EQ(combo.cy, 46) << "the height of the dropped list";
    EXPECT_EQ(sphere.items[7].text, "&Close");
}

TEST(AppResources, AboutItemString) {
    RegisterAppResources();
    char text[64];
    // The return value counts the characters without the terminating null: 1 for the ampersand, 5
    // for "About", 1 for the space, 7 for the name and 3 for the dots make 17.
    EXPECT_EQ(LoadString(platform::res::AppInstance(), IDS_ABOUTBOX, text, sizeof text), 17);
    EXPECT_STREQ(text, "&About Tintara...");
}

TEST(AppResources, IconIsBorderedAndOpaqueWithItsPicture) {
    RegisterAppResources();
    platform::res::Icon icon;
    // An assertion, because the pixel checks below would read an unfilled picture if loading
    // failed.
    ASSERT_TRUE(
        GetIconPicture(LoadIcon(platform::res::AppInstance(), MAKEINTRESOURCE(128)), &icon));
    std::map<int, int> count; // pixels of each VGA colour
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_FALSE(icon.Transparent(x, y));
            int c = icon.color[std::size_t(y)][std::size_t(x)];
            bool border = x == 0 || y == 0 || x == 31 || y == 31;
            // Works in both directions: each border pixel must be colour 0 and no inner pixel may
            // be. That makes 124 black pixels and leaves 900 for the picture.
            EXPECT_EQ(c == 0, border) << x << "," << y << ": black only on the border";
            // A colour that never occurs gets no entry here; reading it later yields 0, which
            // fails the minimum.
            ++count[c];
        }
    // The sun: yellow around the upper-left quarter's centre.
    EXPECT_EQ(icon.color[7][7], 11);
    // Sky, clouds and every colour of the rainbow.
    for (int c : {14, 15, 9, 11, 10, 12, 13})
        EXPECT_GT(count[c], 10) << "colour " << c;
}

} // namespace
