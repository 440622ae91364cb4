#pragma once

class AppValues;
class ServiceContainer;

// What every screen is built with: the long-lived services and the values
// the interface shares. Screens never write the store themselves.
struct ScreenContext {
    ServiceContainer& services;
    AppValues& values;
};
