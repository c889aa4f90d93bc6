/*
 * Builds the one Config on first use and never deletes it.
 */
#include "Utils/Config.h"

Config* Config::sharedInstance() {
    static Config* instance = new Config();
    return instance;
}
