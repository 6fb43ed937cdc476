#pragma once

#include "Classes/MenuItem.h"
#include "Interfaces/MessageCode.h"

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KV
{

class Core;
class TScreen;

// Where a page is drawn and how its lines are spaced.
struct MenuPageLayout
{
    float x = 0.f; // window pixels: top-left of the first caption
    float y = 0.f;
    float valueColumn = 0.f; // distance from a caption's x to its value text
    float lineSpacing = 0.f;
    const sf::Font* font = nullptr;
    unsigned int characterSize = 0;
};

// A vertical text menu that a screen embeds: named pages of items, one selected item,
// keyboard, gamepad and mouse navigation, value editing, a fade of the whole menu and drawing
// with drop shadows. It never calls back into its screen: the screen polls WasActivated and
// reacts to the menu's MessageCode values. The screen reads Up/Down itself and calls SelectPrevious /
// SelectNext; Update does hover, dragging and confirm/left/right of the selected item.
class MenuManager
{
public:
    enum class FadeState
    {
        None,
        FadingOut,
        FadingIn
    };

    // Activation input is ignored for this long after a page is shown, so that the press which
    // opened the page does not act on its first item as well.
    static constexpr int32_t kActivationGuardMs = 60;
    // The pointer has to travel this far (|dx| + |dy|, window pixels) before it takes the
    // selection over from the keyboard.
    static constexpr unsigned kPointerTravel = 50;

    MenuManager();
    ~MenuManager();
    MenuManager(const MenuManager&) = delete;
    MenuManager& operator=(const MenuManager&) = delete;

    // Set by the screen in its LoadContent, before the first AddPage.
    void SetOwner(TScreen* owner, Core* core, sf::RenderWindow* window);

    void AddPage(const std::string& name);
    // Shows the named page with its first item selected; an unknown name changes nothing.
    void SetPage(const std::string& name);
    // The layout of the current page. SetLayout writes it and the working copy at once.
    MenuPageLayout& PageLayout();
    void SetLayout(const MenuPageLayout& layout);
    // The menu takes ownership of the item.
    void AddMenuItem(std::unique_ptr<MenuItem> item);
    void AddMenuItemFirst(std::unique_ptr<MenuItem> item);
    void SelectNext();
    void SelectPrevious();
    // True once for each activation of the item with that id.
    bool WasActivated(const std::string& id);
    const std::string& GetPageName() const;
    const std::vector<MenuItem*>& GetItems() const;
    bool IsFading() const { return mFadeState != FadeState::None; }
    // Up, Down, the pointer and activations are taken: never while the menu fades out, and
    // while it fades in only when mInputWhileFadingIn is set.
    bool TakesInput() const
    {
        return mFadeState == FadeState::None || (mFadeState == FadeState::FadingIn && mInputWhileFadingIn);
    }

    void FadeIn(float fadeSpeed);
    void FadeOut(float fadeSpeed);
    void UpdateFade();
    void Update();
    void Draw();
    sf::Vector2f GetItemPosition(int index, bool captionOnly) const;
    // Forget the pointer's last position, so that the next step measures no travel. A window
    // that was re-created elsewhere moves the pointer relative to it without the player
    // touching the mouse.
    void ResetPointer();

    // Local bounds of a text in the menu's font and size.
    sf::FloatRect MeasureText(const std::string& text) const;
    // Hit rectangles of item `index` in window pixels: the caption's, and the value's or the
    // slider's (empty for kinds without one).
    sf::FloatRect CaptionRect(int index) const;
    sf::FloatRect ValueRect(int index) const;

    // The working layout, copied from the page by SetPage.
    float x = 0.f;
    float y = 0.f;
    float valueColumn = 400.f;
    float lineSpacing = 40.f;
    const sf::Font* font = nullptr;
    unsigned int characterSize = 40;

    // Index into the current page, -1 for none.
    int selected = -1;
    // The selection follows the pointer.
    bool mouseMode = false;

    FadeState mFadeState = FadeState::None;
    float progress = 0.f; // 0..100
    float speed = 1.f;
    int alpha = 255;
    bool visible = true;
    // Captions slide in from (and out to) the left by up to 50 px while the menu fades.
    bool mSlideDuringFade = true;
    // The menu answers while it is still fading in (a menu the player waits for, such as the
    // main menu at start-up); a fade-out then starts from the alpha reached.
    bool mInputWhileFadingIn = false;

    // Where the pointer is (window pixels) and whether the left button is held. Unset, they
    // ask the mouse about the owner's window; tests put their own here.
    std::function<sf::Vector2i()> mPointerSource;
    std::function<bool()> mButtonHeldSource;

private:
    struct Page
    {
        std::string name;
        std::vector<std::unique_ptr<MenuItem>> items;
        MenuPageLayout layout;
    };

    void Post(int32_t message);
    void Record(const std::string& id);
    void Activate(int direction);
    sf::Vector2i PointerPosition() const;
    bool ButtonHeld() const;
    void RefreshItemList();
    void DrawShadowedText(const std::string& text, float px, float py, const sf::Color& colour,
                          const sf::Color& shadow);
    void DrawBar(const sf::Vector2f& size, const sf::Vector2f& origin, float px, float py,
                 const sf::Color& colour);

    std::vector<Page> mPages;
    int mPageIndex = -1;
    std::string mPageName;
    std::vector<MenuItem*> mItems; // the current page's items, in order (owned by the page)

    unsigned mTravel = 0;
    sf::Vector2i mPointerPrev;
    sf::Vector2i mPointer;
    bool mPointerKnown = false;

    bool mDragging = false;
    int mDragIndex = -1;
    float mDragLastX = 0.f;

    std::vector<std::string> mActivated;
    sf::Clock mPageClock;

    TScreen* mOwner = nullptr;
    Core* mCore = nullptr;
    sf::RenderWindow* mWindow = nullptr;
};

} // namespace KV
