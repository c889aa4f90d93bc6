#pragma once
// What an input layer asks of the scene above its match layer: whether play has started and is
// not over, and to start it on the first touch-up. The match scene answers.
class InputHost {
public:
    [[nodiscard]] virtual bool getIsGameStart() const = 0;
    [[nodiscard]] virtual bool getIsGameOver() const = 0;
    virtual void gameStart() = 0;

protected:
    // Never deleted through the interface: the implementer is a scene the director owns.
    ~InputHost() = default;
};
