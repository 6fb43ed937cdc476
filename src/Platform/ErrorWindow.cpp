/*
 * Shows an error message in a small window of its own and blocks until the player dismisses it;
 * two helpers query the X server. ShowErrorWindow takes the first font that loads, wraps and
 * measures the text with it, sizes the window from the result, then waits in an event loop that
 * repaints after each event. With no usable font the sign and the button still appear, without
 * words.
 */
#include "Platform/ErrorWindow.h"

#include <SFML/Graphics.hpp>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>

namespace KV
{
namespace Platform
{

namespace
{
const unsigned int kCharacterSize = 16;
const float kMargin = 20.f;
const float kSignSize = 36.f;
const float kTextWidth = 460.f;
const float kButtonWidth = 96.f;
const float kButtonHeight = 30.f;

const sf::Color kBackground(34, 38, 52);
const sf::Color kTextColour(235, 238, 245);
const sf::Color kButton(64, 82, 128);
const sf::Color kButtonHover(88, 110, 168);
const sf::Color kSign(206, 48, 56);
} // namespace

bool DisplayReachable()
{
    // An unset or empty variable settles the question without a connection attempt. A set one may
    // still name a server that does not answer, so a connection is opened and closed again.
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

bool CoreFontAvailable(const char* pattern)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int count = 0;
    // One match is enough to know, so the list is limited to 1; with no match the result is null
    // and count stays 0.
    char** names = XListFonts(display, pattern, 1, &count);
    if (names)
        XFreeFontNames(names);
    XCloseDisplay(display);
    return count > 0;
}

const std::vector<std::string>& ErrorWindowFonts()
{
    // In order of preference. The first path is relative, so it depends on the working directory;
    // the others are system fonts for when the game data is missing.
    static const std::vector<std::string> fonts = {
        "data/square.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    };
    return fonts;
}

// Returns false only when the window could not be opened, otherwise true once its event loop has
// ended. fontUsed may be null; it gets the file of the font taken, or is emptied when none loads.
bool ShowErrorWindow(const std::string& caption, const std::string& text, std::string* fontUsed)
{
    sf::Font font;
    bool haveFont = false;
    for (const std::string& file : ErrorWindowFonts())
    {
        if (font.loadFromFile(file))
        {
            haveFont = true;
            if (fontUsed)
                *fontUsed = file;
            break;
        }
    }
    if (!haveFont && fontUsed)
        fontUsed->clear();

    std::vector<std::string> lines;
    float widest = 0.f;
    float lineHeight = kCharacterSize * 1.3f;
    if (haveFont)
    {
        sf::Text probe("", font, kCharacterSize);
        // Wrapping and sizing share this one measure, so the window is made to fit the lines as
        // they will be drawn, decoded as UTF-8 in both places.
        auto widthOf = [&probe](const std::string& s)
        {
            probe.setString(sf::String::fromUtf8(s.begin(), s.end()));
            return probe.getLocalBounds().width;
        };
        lines = WrapText(text, kTextWidth, widthOf);
        for (const std::string& line : lines)
            widest = std::max(widest, widthOf(line));
        lineHeight = font.getLineSpacing(kCharacterSize);
    }

    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    // At least as high as the sign; without a font there are no lines and the sign alone sets the
    // height.
    const float textHeight = std::max(kSignSize, lineHeight * static_cast<float>(lines.size()));
    // Three margins, the sign and the text: a widest line of 200 gives 296 and is raised to 360,
    // one of 460 gives 556. The desktop size is the upper limit.
    const float width = std::min(static_cast<float>(desktop.width),
                                 std::max(360.f, kMargin * 3 + kSignSize + widest));
    const float height = std::min(static_cast<float>(desktop.height),
                                  kMargin * 3 + textHeight + kButtonHeight);

    sf::RenderWindow window(sf::VideoMode(static_cast<unsigned int>(width), static_cast<unsigned int>(height)),
                            sf::String::fromUtf8(caption.begin(), caption.end()),
                            sf::Style::Titlebar | sf::Style::Close);
    if (!window.isOpen())
        return false;
    window.setPosition(sf::Vector2i((static_cast<int>(desktop.width) - static_cast<int>(width)) / 2,
                                    (static_cast<int>(desktop.height) - static_cast<int>(height)) / 2));
    window.setKeyRepeatEnabled(false);
    window.requestFocus();

    // The error sign: a red disc with a white exclamation mark, drawn from shapes so that it
    // needs no image from the (possibly missing) game data.
    sf::CircleShape sign(kSignSize / 2);
    sign.setFillColor(kSign);
    sign.setPosition(kMargin, kMargin);
    sf::RectangleShape bar(sf::Vector2f(4.f, 16.f));
    bar.setFillColor(sf::Color::White);
    bar.setPosition(kMargin + kSignSize / 2 - 2.f, kMargin + 7.f);
    sf::RectangleShape dot(sf::Vector2f(4.f, 4.f));
    dot.setFillColor(sf::Color::White);
    dot.setPosition(kMargin + kSignSize / 2 - 2.f, kMargin + 26.f);

    // Each sf::Text keeps only a pointer to the font, which is declared earlier in this function
    // and so outlives them.
    std::vector<sf::Text> texts;
    if (haveFont)
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            sf::Text line(sf::String::fromUtf8(lines[i].begin(), lines[i].end()), font, kCharacterSize);
            line.setFillColor(kTextColour);
            line.setPosition(kMargin * 2 + kSignSize, kMargin + lineHeight * static_cast<float>(i));
            texts.push_back(line);
        }
    }

    sf::RectangleShape button(sf::Vector2f(kButtonWidth, kButtonHeight));
    button.setPosition(width - kMargin - kButtonWidth, height - kMargin - kButtonHeight);
    button.setOutlineThickness(1.f);
    button.setOutlineColor(kTextColour);
    sf::Text ok("OK", font, kCharacterSize);
    if (haveFont)
    {
        const sf::FloatRect b = ok.getLocalBounds();
        // Subtracting the bounds' left and top centres the visible letters, which do not start
        // exactly at the text's own position.
        ok.setPosition(button.getPosition().x + (kButtonWidth - b.width) / 2 - b.left,
                       button.getPosition().y + (kButtonHeight - b.height) / 2 - b.top);
        ok.setFillColor(kTextColour);
    }

    bool hover = false;
    // A click counts only if it began and ended on the button; dragging off before letting go
    // cancels it.
    bool pressedOnButton = false;
    auto draw = [&]()
    {
        window.clear(kBackground);
        window.draw(sign);
        window.draw(bar);
        window.draw(dot);
        for (const sf::Text& line : texts)
            window.draw(line);
        button.setFillColor(hover ? kButtonHover : kButton);
        window.draw(button);
        if (haveFont)
            window.draw(ok);
        window.display();
    };
    // Painted once up front, since the loop draws only after an event has arrived.
    draw();

    // Blocks on events only: the box costs no CPU while it waits for the player.
    sf::Event event;
    while (window.isOpen() && window.waitEvent(event))
    {
        switch (event.type)
        {
        case sf::Event::Closed:
            window.close();
            break;
        case sf::Event::KeyPressed:
            if (event.key.code == sf::Keyboard::Return || event.key.code == sf::Keyboard::Escape ||
                event.key.code == sf::Keyboard::Space)
                window.close();
            break;
        case sf::Event::MouseMoved:
            hover = button.getGlobalBounds().contains(static_cast<float>(event.mouseMove.x),
                                                      static_cast<float>(event.mouseMove.y));
            break;
        case sf::Event::MouseButtonPressed:
            pressedOnButton = event.mouseButton.button == sf::Mouse::Left &&
                              button.getGlobalBounds().contains(static_cast<float>(event.mouseButton.x),
                                                                static_cast<float>(event.mouseButton.y));
            break;
        case sf::Event::MouseButtonReleased:
            if (pressedOnButton && button.getGlobalBounds().contains(static_cast<float>(event.mouseButton.x),
                                                                     static_cast<float>(event.mouseButton.y)))
                window.close();
            pressedOnButton = false;
            break;
        default:
            break;
        }
        // The event may just have closed the window. Otherwise each one repaints, which shows a
        // changed hover colour and restores uncovered areas.
        if (window.isOpen())
            draw();
    }
    return true;
}

} // namespace Platform
} // namespace KV
