/*
 * Draws a key or gamepad button with its label as plain shapes, sized to fit the text. Width and
 * Draw share Height and the same rules for each kind, so a caller can measure a cap before drawing
 * it. The alpha passed to Draw scales every colour, which lets a whole cap fade with the picture
 * under it.
 */
#include "screens/KeyCap.h"

#include "Classes/KeyNames.h"
#include "Platform/Gamepad.h"

#include <algorithm>
#include <cmath>

namespace KV
{

namespace
{
constexpr float kPi = 3.14159265f;

// Scales the colour's own alpha instead of replacing it, so translucent parts keep their
// proportion: 140 at alpha 128 becomes 70. The product is computed as int and cannot overflow the
// 8 bits.
sf::Color Faded(sf::Color c, sf::Uint8 alpha)
{
    c.a = static_cast<sf::Uint8>(c.a * alpha / 255);
    return c;
}

// The face buttons' colours, as on the painted button icons.
sf::Color FaceColour(const std::string& label)
{
    if (label == "A")
        return sf::Color(110, 245, 120);
    if (label == "B")
        return sf::Color(255, 100, 110);
    if (label == "X")
        return sf::Color(100, 160, 255);
    // Any label other than A, B and X ends up here.
    return sf::Color(255, 220, 80);
}

// Height of every kind of cap, in whole pixels: text size 20 gives 38.
float Height(unsigned size)
{
    return std::round(static_cast<float>(size) * 1.9f);
}
} // namespace

KeyCap::Kind KeyCap::PadKind(int32_t code)
{
    return KeyNames::IsFaceButton(code) ? Kind::FaceButton : Kind::PadLabel;
}

// A face button is a circle, as wide as it is high. The others take the text's width plus padding,
// but never less than the height. At size 20 a key's padding is 18: a label 60 wide gives 78,
// while one 10 wide would give 28 and is raised to 38.
float KeyCap::Width(const sf::Font& font, const std::string& label, unsigned size, Kind kind)
{
    const float h = Height(size);
    if (kind == Kind::FaceButton)
        return h;
    const sf::Text text(label, font, size);
    const float padding =
        kind == Kind::Key ? 0.9f * static_cast<float>(size) : 1.2f * static_cast<float>(size);
    return std::max(h, std::round(text.getLocalBounds().width + padding));
}

void KeyCap::RoundedRect(sf::RenderTarget& target, const sf::FloatRect& rect, float radius, sf::Color top,
                         sf::Color bottom)
{
    // A radius over half the shorter side would make the corner arcs overlap.
    radius = std::min({radius, rect.width / 2.f, rect.height / 2.f});
    const auto colourAt = [&](float y)
    {
        // The share of the way down the rectangle, held to 0..1 so that rounding at the edges
        // cannot push a colour channel out of range. Halfway down, 158 above and 82 below mix to
        // 120.
        const float f = std::min(1.f, std::max(0.f, (y - rect.top) / rect.height));
        const auto mix = [f](sf::Uint8 a, sf::Uint8 b) { return static_cast<sf::Uint8>(a + (b - a) * f); };
        return sf::Color(mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b),
                         mix(top.a, bottom.a));
    };
    sf::VertexArray fan(sf::TriangleFan);
    const sf::Vector2f centre(rect.left + rect.width / 2.f, rect.top + rect.height / 2.f);
    // The fan turns around the centre: one vertex here, then 7 on each of the 4 corners. The
    // straight sides come from joining one corner's last point to the next one's first.
    fan.append(sf::Vertex(centre, colourAt(centre.y)));
    const sf::Vector2f corners[4] = {{rect.left + rect.width - radius, rect.top + radius},
                                     {rect.left + rect.width - radius, rect.top + rect.height - radius},
                                     {rect.left + radius, rect.top + rect.height - radius},
                                     {rect.left + radius, rect.top + radius}};
    const int steps = 6;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= steps; ++i)
        {
            // Clockwise from the top right corner's upper end.
            const float a = (-90.f + 90.f * c + 90.f * static_cast<float>(i) / steps) * kPi / 180.f;
            const sf::Vector2f p(corners[c].x + radius * std::cos(a), corners[c].y + radius * std::sin(a));
            fan.append(sf::Vertex(p, colourAt(p.y)));
        }
    // Repeating the first rim point closes the last side; without it a wedge would be missing at
    // the top.
    fan.append(fan[1]);
    target.draw(fan);
}

// The given point is the middle of the cap's left edge, so caps of different kinds line up on one
// y. Returns the width, for placing the next cap.
float KeyCap::Draw(sf::RenderTarget& target, const sf::Font& font, const std::string& label, unsigned size,
                   Kind kind, const sf::Vector2f& left, sf::Uint8 alpha)
{
    const float h = Height(size);
    const float w = Width(font, label, size, kind);
    const sf::FloatRect box(std::round(left.x), std::round(left.y - h / 2.f), w, h);
    sf::Text text(label, font, size);
    text.setStyle(sf::Text::Bold);
    float textLift = 0.f;
    switch (kind)
    {
    case Kind::Key:
        // A light cap on a darker rim, its face a little higher than the rim's middle.
        RoundedRect(target, box, 6.f, Faded(sf::Color(158, 173, 204), alpha),
                    Faded(sf::Color(82, 92, 122), alpha));
        // The face leaves 1.5 pixels of rim above and 5 below, which gives the key its thickness.
        // Its middle is therefore higher than the box's, and textLift raises the label to suit.
        RoundedRect(target, sf::FloatRect(box.left + 2.f, box.top + 1.5f, box.width - 4.f, box.height - 6.5f),
                    5.f, Faded(sf::Color(250, 252, 255), alpha), Faded(sf::Color(204, 217, 237), alpha));
        text.setFillColor(Faded(sf::Color(18, 23, 51), alpha));
        textLift = 2.5f;
        break;
    case Kind::FaceButton:
    {
        const sf::Color ring = FaceColour(label);
        // Drawn first, so the button covers all but its lower edge: its middle lies 2 pixels below
        // the button's.
        sf::CircleShape shadow(h / 2.f - 1.f, 28);
        shadow.setPosition(box.left + 1.f, box.top + 3.f);
        shadow.setFillColor(Faded(sf::Color(0, 0, 12, 140), alpha));
        target.draw(shadow);
        // The outline grows outward from the circle, so the radius is 2.5 smaller and the ring
        // just fills the box.
        sf::CircleShape button(h / 2.f - 2.5f, 28);
        button.setPosition(box.left + 2.5f, box.top + 2.5f);
        button.setFillColor(Faded(sf::Color(30, 33, 48), alpha));
        button.setOutlineThickness(2.5f);
        button.setOutlineColor(Faded(ring, alpha));
        target.draw(button);
        text.setFillColor(Faded(ring, alpha));
        break;
    }
    case Kind::PadLabel:
        // A radius close to half the height makes the ends nearly semicircles. The second, smaller
        // shape leaves a 1.5 pixel border of the first.
        RoundedRect(target, box, h / 2.f - 1.f, Faded(sf::Color(140, 153, 191), alpha),
                    Faded(sf::Color(140, 153, 191), alpha));
        RoundedRect(target, sf::FloatRect(box.left + 1.5f, box.top + 1.5f, box.width - 3.f, box.height - 3.f),
                    h / 2.f - 2.5f, Faded(sf::Color(61, 66, 92), alpha), Faded(sf::Color(20, 23, 36), alpha));
        text.setFillColor(Faded(sf::Color::White, alpha));
        break;
    }
    // Centred across on its own ink, down on the capitals' middle: "Space" and "Down" sit alike.
    const sf::FloatRect bounds = text.getLocalBounds();
    sf::Text capital("M", font, size);
    capital.setStyle(sf::Text::Bold);
    const sf::FloatRect m = capital.getLocalBounds();
    // Origin and position are both rounded, which keeps the glyphs on whole pixels and the small
    // text sharp.
    text.setOrigin(std::round(bounds.left + bounds.width / 2.f), std::round(m.top + m.height / 2.f));
    text.setPosition(std::round(box.left + w / 2.f), std::round(box.top + h / 2.f - textLift));
    target.draw(text);
    return w;
}

} // namespace KV
