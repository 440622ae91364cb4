#pragma once

class AppValues;
class ScreenServices;

// What every screen is built with: the long-lived services and the values
// the interface shares. Screens never write the store themselves.
struct ScreenContext {
    ScreenServices& services;
    AppValues& values;
};
