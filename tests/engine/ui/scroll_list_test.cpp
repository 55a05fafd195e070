#include "ui_fixture.h"

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/rich_label.h"
#include "engine/ui/scroll_list.h"

namespace kw::test {
namespace {

class ScrollListTest : public UiFixture {
  protected:
    ScrollListTest() {
        list = add<ScrollList>("Lines");
        list->set_rect({50, 50, 300, 200});
        frame();
    }

    RichLabel* add_line(const std::string& text) {
        auto* line = list->emplace_child<RichLabel>();
        line->add_text(text);
        return line;
    }

    ScrollList* list = nullptr;
};

// Lines added between frames, or while a frame runs, are laid out and the list sits at its
// bottom once that frame is over; the last line's bottom is then the list's bottom.
TEST_F(ScrollListTest, IsAtItsBottomAfterLinesWereAddedWithinOneFrame) {
    for (int i = 0; i < 30; ++i)
        add_line("line " + std::to_string(i) +
                 " with words enough to wrap in a narrow list, twice over");
    list->scroll_to_bottom();
    frame();
    EXPECT_GT(list->max_scroll(), 0.0);
    EXPECT_EQ(list->scroll_offset(), list->max_scroll());
    auto* last = static_cast<RichLabel*>(list->children().back().get());
    EXPECT_GT(last->lines().size(), 1u); // wrapped, so its height was only known after layout
    EXPECT_DOUBLE_EQ(last->rect().bottom(), list->rect().bottom());

    // A handler adding a line during the frame's update, as a chat message arrives.
    struct Adder : Node {
        std::function<void()> fn;
        void update(double) override {
            if (fn)
                std::exchange(fn, nullptr)();
        }
    };
    auto* adder = add<Adder>();
    adder->fn = [&] {
        add_line("a late line that also wraps because it has many many words in it");
        list->scroll_to_bottom();
    };
    frame();
    last = static_cast<RichLabel*>(list->children().back().get());
    EXPECT_DOUBLE_EQ(last->rect().bottom(), list->rect().bottom());
    EXPECT_TRUE(list->is_at_bottom());

    // Drawn clipped to the list's rectangle.
    const auto texts = canvas.of<recorded::DrawText>();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().clip, std::optional<Rect>(list->rect()));
}

// The list's own height is only known once the wrapped text beside it has been laid out.
TEST_F(ScrollListTest, StaysAtTheBottomWhileTheLayoutSettlesUntilThePlayerScrolls) {
    auto* column = add<VBox>();
    column->set_rect({400, 0, 200, 300});
    auto* chat = column->emplace_child<ScrollList>("Chat");
    chat->set_size_flags(SIZE_FILL, SIZE_EXPAND_FILL);
    auto* notes = column->emplace_child<RichLabel>("Notes");
    notes->add_text(
        "a long note under the chat that wraps over several lines in this narrow column");
    for (int i = 0; i < 12; ++i) {
        auto* line = chat->emplace_child<RichLabel>();
        line->add_text("message " + std::to_string(i));
    }
    chat->scroll_to_bottom();
    frame();
    EXPECT_GT(notes->lines().size(), 2u);
    EXPECT_GT(chat->max_scroll(), 0.0);
    EXPECT_TRUE(chat->is_at_bottom());

    // Taller content and a shorter list later keep it at the bottom...
    auto* late = chat->emplace_child<RichLabel>();
    late->add_text("late");
    notes->add_text(" and grows by another sentence or two, so the list above gets shorter");
    frame();
    EXPECT_TRUE(chat->is_at_bottom());
    EXPECT_DOUBLE_EQ(late->rect().bottom(), chat->rect().bottom());

    // ...until the player scrolls away from it.
    send(InputEvent::mouse_wheel(chat->rect().center(), {0, 1}));
    const double offset = chat->scroll_offset();
    chat->emplace_child<RichLabel>()->add_text("later still");
    frame();
    EXPECT_EQ(chat->scroll_offset(), offset);
    EXPECT_FALSE(chat->is_at_bottom());
}

TEST_F(ScrollListTest, WheelAndDragScrollWithinTheirLimits) {
    std::vector<Button*> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(list->emplace_child<Button>("Room " + std::to_string(i)));
        rows.back()->set_custom_minimum_size({0, 50});
    }
    list->set_separation(0);
    frame();
    EXPECT_EQ(list->content_height(), 500.0);
    EXPECT_EQ(list->max_scroll(), 300.0);

    // The wheel over a row scrolls the list: the row does not take it.
    EXPECT_TRUE(send(InputEvent::mouse_wheel({100, 100}, {0, -1})).handled);
    EXPECT_EQ(list->scroll_offset(), 48.0);
    send(InputEvent::mouse_wheel({100, 100}, {0, -100}));
    EXPECT_EQ(list->scroll_offset(), 300.0);
    EXPECT_EQ(rows.back()->rect().bottom(), list->rect().bottom());
    send(InputEvent::mouse_wheel({100, 100}, {0, 100}));
    EXPECT_EQ(list->scroll_offset(), 0.0);

    // A touch drag that starts on a row scrolls the list once past a small dead zone, and the
    // row, which took the press, lets go of it: no press on release.
    int presses = 0;
    auto conn = rows[3]->pressed.connect([&] { ++presses; });
    send(InputEvent::touch(InputType::TouchPress, 2, {100, 200})); // on row 3
    send(InputEvent::touch(InputType::TouchDrag, 2, {100, 197}, {0, -3}));
    EXPECT_EQ(list->scroll_offset(), 0.0);
    EXPECT_TRUE(rows[3]->is_held());
    send(InputEvent::touch(InputType::TouchDrag, 2, {100, 120}, {0, -77}));
    EXPECT_EQ(list->scroll_offset(), 80.0);
    EXPECT_FALSE(rows[3]->is_held());
    send(InputEvent::touch(InputType::TouchDrag, 1, {100, 20}, {0, -100})); // no press of its own
    EXPECT_EQ(list->scroll_offset(), 80.0);
    send(InputEvent::touch(InputType::TouchRelease, 2, {100, 120}));
    send(InputEvent::touch(InputType::TouchDrag, 2, {100, 20}, {0, -100})); // lifted
    EXPECT_EQ(list->scroll_offset(), 80.0);
    EXPECT_EQ(presses, 0);

    // A tap that stays within the dead zone is still a press of the row (row 4, scrolled by 80).
    int row4_presses = 0;
    auto conn4 = rows[4]->pressed.connect([&] { ++row4_presses; });
    send(InputEvent::touch(InputType::TouchPress, 0, {100, 200}));
    send(InputEvent::touch(InputType::TouchDrag, 0, {100, 198}, {0, -2}));
    send(InputEvent::touch(InputType::TouchRelease, 0, {100, 198}));
    EXPECT_EQ(list->scroll_offset(), 80.0);
    EXPECT_EQ(row4_presses, 1);

    // Mouse motion without a held button is hover, not a drag.
    move_to({100, 100});
    send(InputEvent::mouse_motion_to({100, 10}, {0, -90}));
    EXPECT_EQ(list->scroll_offset(), 80.0);

    // Rows scrolled out of view are neither hit nor pressed.
    frame();
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(ui->control_at({100, 40}), nullptr); // above the list, where row 0 now lies
    EXPECT_EQ(ui->control_at({100, 60}), rows[1]);
}

} // namespace
} // namespace kw::test
