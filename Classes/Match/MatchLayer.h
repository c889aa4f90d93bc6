#pragma once
// What the match scene asks of the match layer it hosts (its child with tag 1). Every match
// layer implements it, story, endless and alternative alike.
class InputLayer;

class MatchLayer {
public:
    // The layer's own input layer, or nullptr.
    [[nodiscard]] virtual InputLayer* getInputLayer() const = 0;
    // Starts the layer's rally.
    virtual void gameStart() = 0;
    // The chance game has closed: the layer takes its input and result menu back.
    virtual void removeGacha() {}

protected:
    // Never deleted through the interface: the implementer is a node the scene graph owns.
    ~MatchLayer() = default;
};
