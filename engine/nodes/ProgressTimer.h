#pragma once
// A sprite shown partly, by a percentage: a bar filling from its midpoint along the change rate,
// or a radial sweep clockwise from twelve o'clock around the midpoint (counter-clockwise when
// reversed). The sprite is drawn over the timer's content rectangle, in the timer's colour.
#include "engine/nodes/Node.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    virtual bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;

    void setSprite(Sprite* sprite);
    [[nodiscard]] Sprite* getSprite() const { return _sprite.get(); }
    void setType(Type type) { _type = type; }
    [[nodiscard]] Type getType() const { return _type; }
    void setMidpoint(const Vec2& midpoint);
    [[nodiscard]] const Vec2& getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& rate);
    [[nodiscard]] const Vec2& getBarChangeRate() const { return _barChangeRate; }
    void setReverseDirection(bool reverse) { _reverseDirection = reverse; }
    [[nodiscard]] bool isReverseDirection() const { return _reverseDirection; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    [[nodiscard]] float getPercentage() const { return _percentage; }
    // The part of the content rectangle a bar shows at the current percentage.
    [[nodiscard]] Rect getBarRect() const;

    void setColor(const Color3B& color) override;
    void setOpacity(std::uint8_t opacity) override;

    void draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ProgressTimer();

    RefPtr<Sprite> _sprite;
    Type _type = Type::RADIAL;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1.f, 1.f};
    float _percentage = 0.f;
    bool _reverseDirection = false;
};

}  // namespace eng
