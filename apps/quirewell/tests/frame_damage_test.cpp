#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include <imgui.h>

#include "frame_damage.hpp"

namespace quirewell::host {
namespace frame_damage_test {

// A frame of 800 × 600 points drawn by `paint` into one draw list.
class Frame {
public:
    explicit Frame(const std::function<void(ImDrawList&)>& paint) : list_(ImGui::GetDrawListSharedData()) {
        list_._ResetForNewFrame();
        list_.PushClipRect(ImVec2(0, 0), ImVec2(800, 600));
        paint(list_);
        lists_[0] = &list_;
        data_.Valid = true;
        data_.CmdLists = lists_;
        data_.CmdListsCount = 1;
        data_.DisplayPos = ImVec2(0, 0);
        data_.DisplaySize = ImVec2(800, 600);
        data_.FramebufferScale = ImVec2(1, 1);
    }
    ImDrawData& data() { return data_; }

private:
    ImDrawList list_;
    ImDrawList* lists_[1] = {};
    ImDrawData data_;
};

class FrameDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    ImGuiContext* context_ = nullptr;
    const float white_[3] = {1, 1, 1};
};

// Three boxes; the middle one in `middle` colour, or left out when `middle` is 0.
std::function<void(ImDrawList&)> boxes(ImU32 middle) {
    return [middle](ImDrawList& l) {
        l.AddRectFilled(ImVec2(10, 10), ImVec2(100, 50), IM_COL32(0, 0, 0, 255));
        if (middle) l.AddRectFilled(ImVec2(200.5f, 300), ImVec2(220, 340.25f), middle);
        l.AddRectFilled(ImVec2(600, 500), ImVec2(700, 580), IM_COL32(0, 0, 255, 255));
    };
}

TEST_F(FrameDamageTest, OnlyWhatChangedIsDrawnAgain) {
    FrameDamage damage;
    const DamageRect whole{0, 0, 800, 600};
    const DamageRect middle{199, 299, 221, 342};  // the box grown to whole points around it
    Frame first(boxes(IM_COL32(255, 0, 0, 255)));
    EXPECT_EQ(damage.update(first.data(), white_), whole);
    Frame same(boxes(IM_COL32(255, 0, 0, 255)));
    EXPECT_EQ(damage.update(same.data(), white_), std::nullopt);
    Frame recoloured(boxes(IM_COL32(0, 255, 0, 255)));
    EXPECT_EQ(damage.update(recoloured.data(), white_), middle);
    // Leaving a box out shifts everything after it in the buffers, yet only the box is damaged.
    Frame without(boxes(0));
    EXPECT_EQ(damage.update(without.data(), white_), middle);
    Frame back(boxes(IM_COL32(0, 255, 0, 255)));
    EXPECT_EQ(damage.update(back.data(), white_), middle);
}

TEST_F(FrameDamageTest, ANewTargetOrBackgroundIsDrawnWhole) {
    FrameDamage damage;
    const DamageRect whole{0, 0, 800, 600};
    Frame a(boxes(IM_COL32(255, 0, 0, 255)));
    (void)damage.update(a.data(), white_);
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    EXPECT_EQ(damage.update(a.data(), grey), whole);
    EXPECT_EQ(damage.update(a.data(), grey), std::nullopt);
    damage.forget();  // textures changed behind the same draw data
    EXPECT_EQ(damage.update(a.data(), grey), whole);
    a.data().DisplaySize = ImVec2(640, 480);
    EXPECT_EQ(damage.update(a.data(), grey), (DamageRect{0, 0, 640, 480}));
}

TEST_F(FrameDamageTest, ChangesOutsideTheirClipRectangleDamageNothing) {
    FrameDamage damage;
    auto clipped = [](ImU32 colour) {
        return [colour](ImDrawList& l) {
            l.PushClipRect(ImVec2(0, 0), ImVec2(100, 100));
            l.AddRectFilled(ImVec2(300, 300), ImVec2(400, 400), colour);  // wholly clipped away
            l.AddRectFilled(ImVec2(50, 50), ImVec2(150, 150), colour);    // half inside
            l.PopClipRect();
        };
    };
    Frame red(clipped(IM_COL32(255, 0, 0, 255)));
    (void)damage.update(red.data(), white_);
    Frame green(clipped(IM_COL32(0, 255, 0, 255)));
    EXPECT_EQ(damage.update(green.data(), white_), (DamageRect{49, 49, 101, 101}));
    clip_draw_data(green.data(), DamageRect{60, 70, 80, 90});
    for (const ImDrawCmd& cmd : green.data().CmdLists[0]->CmdBuffer) {
        EXPECT_GE(cmd.ClipRect.x, 60);
        EXPECT_GE(cmd.ClipRect.y, 70);
        EXPECT_LE(cmd.ClipRect.z, 80);
        EXPECT_LE(cmd.ClipRect.w, 90);
    }
}

// An image of texture 7 over (100, 100)–(300, 500), texture coordinates 0..1 each way.
void image(ImDrawList& l) {
    l.AddImage(reinterpret_cast<ImTextureID>(std::uintptr_t{7}), ImVec2(100, 100), ImVec2(300, 500));
}

TEST_F(FrameDamageTest, WrittenTexelsAreDrawnAgainWhereTheyShow) {
    FrameDamage damage;
    Frame first(image);
    (void)damage.update(first.data(), white_);
    EXPECT_EQ(damage.update(first.data(), white_), std::nullopt);
    // Rows a quarter to a half down the texture: a quarter to a half down the image.
    damage.touch(reinterpret_cast<ImTextureID>(std::uintptr_t{7}), DamageRect{0, 0.25f, 1, 0.5f});
    EXPECT_EQ(damage.update(first.data(), white_), (DamageRect{99, 199, 301, 301}));
    EXPECT_EQ(damage.update(first.data(), white_), std::nullopt);
    // Another texture than the one drawn changes nothing on screen; one made or let go anew, all
    // of the image.
    damage.touch(reinterpret_cast<ImTextureID>(std::uintptr_t{8}), DamageRect{0, 0, 1, 1});
    EXPECT_EQ(damage.update(first.data(), white_), std::nullopt);
    damage.touch(reinterpret_cast<ImTextureID>(std::uintptr_t{7}), DamageRect{0, 0, 1, 1});
    EXPECT_EQ(damage.update(first.data(), white_), (DamageRect{99, 99, 301, 501}));
}

TEST_F(FrameDamageTest, ChangesFarApartAmongAsManyTrianglesDamageOnlyTheirBoxes) {
    FrameDamage damage;
    // Four boxes in a row; the first and the third change colour.
    auto row = [](ImU32 changing) {
        return [changing](ImDrawList& l) {
            l.AddRectFilled(ImVec2(10, 10), ImVec2(20, 20), changing);
            l.AddRectFilled(ImVec2(10, 100), ImVec2(790, 590), IM_COL32(0, 0, 0, 255));
            l.AddRectFilled(ImVec2(30, 10), ImVec2(40, 20), changing);
            l.AddRectFilled(ImVec2(700, 10), ImVec2(790, 20), IM_COL32(0, 0, 0, 255));
        };
    };
    Frame red(row(IM_COL32(255, 0, 0, 255)));
    (void)damage.update(red.data(), white_);
    // The large box between them is drawn the same and stays out of the damage.
    Frame green(row(IM_COL32(0, 255, 0, 255)));
    EXPECT_EQ(damage.update(green.data(), white_), (DamageRect{9, 9, 41, 21}));
}

// The same triangles drawn from other lists (an interface part drawn into a list of its own, a
// list that starts its vertices afresh) are the same frame; what changes in one of them is found
// where it is drawn, in the last frame's lists as in the new one's.
TEST_F(FrameDamageTest, TrianglesAreComparedWhateverListsTheyComeIn) {
    const auto second = [](ImU32 colour) {
        return [colour](ImDrawList& l) { l.AddRectFilled(ImVec2(600, 500), ImVec2(700, 580), colour); };
    };
    const auto first = [](ImDrawList& l) {
        l.AddRectFilled(ImVec2(10, 10), ImVec2(100, 50), IM_COL32(0, 0, 0, 255));
        l.AddRectFilled(ImVec2(200.5f, 300), ImVec2(220, 340.25f), IM_COL32(255, 0, 0, 255));
    };
    FrameDamage damage;
    Frame one([&](ImDrawList& l) {
        first(l);
        second(IM_COL32(0, 0, 255, 255))(l);
    });
    (void)damage.update(one.data(), white_);
    Frame a(first), b(second(IM_COL32(0, 0, 255, 255)));
    ImDrawList* both[2] = {a.data().CmdLists[0], b.data().CmdLists[0]};
    ImDrawData two = a.data();
    two.CmdLists = both;
    two.CmdListsCount = 2;
    EXPECT_EQ(damage.update(two, white_), std::nullopt) << "the same triangles from two lists";
    Frame green(second(IM_COL32(0, 255, 0, 255)));
    both[1] = green.data().CmdLists[0];
    EXPECT_EQ(damage.update(two, white_), (DamageRect{599, 499, 701, 581})) << "the second list's box changed";
    EXPECT_EQ(damage.update(one.data(), white_), (DamageRect{599, 499, 701, 581})) << "one list again, as before";
    EXPECT_EQ(damage.update(one.data(), white_), std::nullopt);
}

// A child window scrolled: its bars move in its parent's list and its content in its own, with a
// list between them (another child of the parent) drawn the same. That list stays out of the
// damage, as long as the frames have as many lists; with one list more, all between counts.
TEST_F(FrameDamageTest, ListsDrawnTheSameBetweenChangedListsAreLeftOut) {
    const auto parent = [](float thumb) {
        return [thumb](ImDrawList& l) {
            l.AddRectFilled(ImVec2(0, 0), ImVec2(800, 20), IM_COL32(0, 0, 0, 255));
            l.AddRectFilled(ImVec2(780, 100 + thumb), ImVec2(790, 150 + thumb), IM_COL32(90, 90, 90, 255));
            l.AddRectFilled(ImVec2(0, 580), ImVec2(800, 600), IM_COL32(0, 0, 0, 255));
        };
    };
    const auto between = [](ImDrawList& l) {
        l.AddRectFilled(ImVec2(10, 30), ImVec2(700, 90), IM_COL32(40, 40, 40, 255));
        l.AddRectFilled(ImVec2(20, 40), ImVec2(60, 60), IM_COL32(200, 0, 0, 255));
    };
    // Pages 300 high, 20 apart, from y 120 less the offset; as many as come into view.
    const auto content = [](float offset) {
        return [offset](ImDrawList& l) {
            l.PushClipRect(ImVec2(0, 100), ImVec2(780, 580));
            for (float y = 120 - offset; y < 580; y += 320)
                if (y + 300 > 100) l.AddRectFilled(ImVec2(100, y), ImVec2(600, y + 300), IM_COL32(255, 255, 255, 255));
            l.PopClipRect();
        };
    };
    auto frame_of = [](Frame& a, Frame& b, Frame& c, ImDrawList*(&all)[3]) {
        all[0] = a.data().CmdLists[0];
        all[1] = b.data().CmdLists[0];
        all[2] = c.data().CmdLists[0];
        ImDrawData d = a.data();
        d.CmdLists = all;
        d.CmdListsCount = 3;
        return d;
    };
    FrameDamage damage;
    Frame p0(parent(0)), m0(between), c0(content(0));
    ImDrawList* lists0[3];
    ImDrawData first = frame_of(p0, m0, c0, lists0);
    (void)damage.update(first, white_);
    Frame p1(parent(5)), m1(between), c1(content(200));  // a third page comes into view
    ImDrawList* lists1[3];
    ImDrawData scrolled = frame_of(p1, m1, c1, lists1);
    // The parent's list from the thumb on (its old and new places, the bottom strip) and the
    // pages within their clip rectangle: from y 99, the list between (y 30 to 90) left out.
    EXPECT_EQ(damage.update(scrolled, white_), (DamageRect{0, 99, 800, 600}));
    // A fourth list (a window opened) changes the lists' pairing: everything from the first
    // change to the last is drawn again.
    Frame p2(parent(10)), c2(content(200)),
        extra([](ImDrawList&l) { l.AddRectFilled(ImVec2(300, 300), ImVec2(310, 310), IM_COL32(0, 0, 255, 255)); });
    ImDrawList* lists2[4] = {p2.data().CmdLists[0], m1.data().CmdLists[0], c2.data().CmdLists[0],
                             extra.data().CmdLists[0]};
    ImDrawData four = p2.data();
    four.CmdLists = lists2;
    four.CmdListsCount = 4;
    const std::optional<DamageRect> opened = damage.update(four, white_);
    ASSERT_TRUE(opened.has_value());
    EXPECT_LE(opened->y0, 29) << "the list between the changes is drawn again";
}

// A change wholly below the display (content clipped to a rectangle taller than the window)
// leaves nothing to draw, not a rectangle of negative height.
TEST_F(FrameDamageTest, ChangesOffTheDisplayDamageNothing) {
    auto below = [](ImU32 colour) {
        return [colour](ImDrawList& l) {
            l.AddRectFilled(ImVec2(10, 10), ImVec2(100, 50), IM_COL32(0, 0, 0, 255));
            l.PushClipRect(ImVec2(0, 0), ImVec2(800, 1000));
            l.AddRectFilled(ImVec2(100, 700), ImVec2(300, 800), colour);
            l.PopClipRect();
        };
    };
    FrameDamage damage;
    Frame red(below(IM_COL32(255, 0, 0, 255)));
    (void)damage.update(red.data(), white_);
    Frame green(below(IM_COL32(0, 255, 0, 255)));
    EXPECT_EQ(damage.update(green.data(), white_), std::nullopt);
}

}  // namespace frame_damage_test
}  // namespace quirewell::host
