#pragma once
/// `LevelMedals`: the running level's medal thresholds, as the builder's
/// tooltips ask for them. The level logic, which knows the running level and
/// lives in the game flow above the builder, implements it as a second base;
/// `findLevelMedals` finds it by what it does. Tiers are 2 (gold), 1 (silver)
/// and 0 (bronze). Never freed through this interface. Main thread only.

class Env;

class LevelMedals {
public:
    /// 2 when the material is at most the level's gold threshold, else 1 when
    /// at most its silver threshold, else 0.
    virtual int levelMaterialTier(int material) const = 0;
    /// The same for gun slots.
    virtual int levelGunTier(int guns) const = 0;

protected:
    ~LevelMedals() = default;
};

/// The medals of the environment's first live tracked object whose component
/// implements `LevelMedals` (the level logic); null without one.
const LevelMedals* findLevelMedals(Env* env);
