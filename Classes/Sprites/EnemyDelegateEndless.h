#pragma once
// What the endless opponent reports to its match layer.
class EnemyDelegateEndless {
public:
    // At the end of every serve and swing; the layer launches the next ball.
    virtual void enemyAfterHit() = 0;

protected:
    ~EnemyDelegateEndless() = default;
};
