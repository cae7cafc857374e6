#include "platform/scene/Instantiate.hpp"
#include "stealing/locks/Breaking_lock.hpp"
#include "stealing/locks/Breaking_scroll_lock.hpp"
#include "stealing/locks/Hacking.hpp"
#include "stealing/locks/Ray_trigger_breaking_lock.hpp"
#include "tests/stealing/locks/lock_world.hpp"

namespace qn::test {
namespace {

int errors() {
    int n = 0;
    for (const LogLine& l : log_capture::lines()) n += l.level >= LogLevel::Error ? 1 : 0;
    return n;
}

// The three mini-games as the game loads them: each opens, takes input once its opening is over and
// closes again through its own leave control, logging no error on the way.
TEST(LockTemplates, EachMiniGameOpensPlaysAndLeaves) {
    for (const char* path : {"Prefabs/Rooms/Lock", "Prefabs/Rooms/Lock_safe_code", "Prefabs/Rooms/Lock_code"}) {
        SCOPED_TRACE(path);
        LockWorld fx;
        log_capture::clear();
        Template* t = Resources::load_template(path);
        ASSERT_NE(t, nullptr);
        Ref<GameObject> game = instantiate(t);
        if (!game)
            for (const LogLine& l : log_capture::lines()) ADD_FAILURE() << l.text;
        ASSERT_TRUE(game);
        fx.w.seconds(1);
        if (auto* pin = game->get_component<Breaking_lock>()) {
            EXPECT_TRUE(pin->isStart);
            EXPECT_EQ(pin->difficult_lvl, 3);
            EXPECT_EQ(pin->panel_UI_breking_lock->transform()->parent(), fx.canvas->transform());
            EXPECT_EQ(pin->text_message->text, "");
            InputDriver::scroll(3);
            fx.frame();
            EXPECT_FLOAT_EQ(pin->locks[0].pos_lock_y, -8);
        } else if (auto* safe = game->get_component<Breaking_scroll_lock>()) {
            EXPECT_TRUE(safe->isStart);
            EXPECT_TRUE(safe->anim_phone->game_object()->active_self());
            EXPECT_EQ(safe->UI_panel->transform()->parent(), fx.hud->transform());
        } else {
            auto* hack = game->get_component<Hacking>();
            ASSERT_NE(hack, nullptr);
            EXPECT_EQ(game->transform()->parent(), fx.hud->transform());
            InputDriver::key_tap(KeyCode::C);
            fx.w.seconds(3);
            EXPECT_EQ(hack->class_hack_pone_code.connection_state, 2);
            EXPECT_EQ(hack->class_hack_pone_code.text_try_count->text, "Tries: 6");
        }
        InputDriver::key_tap(KeyCode::Backspace);
        fx.w.seconds(0.2f);
        if (game && game->get_component<Hacking>()) {
            // Leaving the code entry asks for the cable to be pulled out first.
            InputDriver::key_tap(KeyCode::C);
            fx.frames(3);
        }
        EXPECT_FALSE(game);
        EXPECT_FALSE(fx.game_ui->isHide_Controls);
        EXPECT_EQ(errors(), 0);
    }
}

// The zones a house places at its door lock, safe and alarm panel: each loads the template of its kind.
TEST(LockTemplates, TheHouseZonesLoadTheirMiniGames) {
    struct Case {
        const char* path;
        const char* loads;
    } cases[] = {{"Prefabs/Stealing/Locks/Door_lock", "Prefabs/Rooms/Lock"},
                 {"Prefabs/Stealing/Locks/Safe", "Prefabs/Rooms/Lock_safe_code"},
                 {"Prefabs/Stealing/Locks/Alarm_panel", "Prefabs/Rooms/Lock_code"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LockWorld fx;
        Template* t = Resources::load_template(c.path);
        ASSERT_NE(t, nullptr);
        GameObject* go = instantiate(t);
        ASSERT_NE(go, nullptr);
        fx.frame();
        auto* z = go->get_component<Ray_trigger_breaking_lock>();
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->path_load, c.loads);
        EXPECT_NE(Resources::load_template(z->path_load), nullptr);
    }
}

}  // namespace
}  // namespace qn::test
