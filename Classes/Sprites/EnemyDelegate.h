#pragma once
// What the story opponent reports to its match layer.
class EnemyDelegate {
public:
    // At the start of every serve and stroke; the layer launches the next ball.
    virtual void enemyAfterHit() = 0;

protected:
    ~EnemyDelegate() = default;
};
