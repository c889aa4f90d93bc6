#pragma once
// Process-wide game type, which selects the endless difficulty ramp; nothing changes it from 0.
class Config {
public:
    static Config* sharedInstance();
    virtual ~Config() = default;
    [[nodiscard]] int getGameType() const { return _gameType; }

private:
    Config() = default;
    int _gameType = 0;
};
