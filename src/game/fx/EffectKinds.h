#pragma once
/// The kinds of template (`PropertyKind`) that properties naming an effect
/// declare: one declaration per kind, shared by every class whose property
/// names one, so that what is made is checked against what the effect's
/// user makes of it. Main thread only.

class PropertyKind;

/// An effect made at a spot: its object has a placement, where its user puts it.
const PropertyKind& effectKind();
/// A line drawn between two points: a tile line, laid into its user's render layer.
const PropertyKind& lineEffectKind();
