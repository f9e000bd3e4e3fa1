#pragma once

#include <QStringList>

/// The kinds of plug-in program, told apart by the engine code wrapped around them.
enum class PluginProgramKind { ClipAnim, Filter, Transition, TextAnim, Generic };

/// The uniforms of a plug-in program that the engine fills itself, per kind. They take no parameter slot: the
/// plug-in managers publish the slot names of a program without them, and the Direct3D 11 translation packs every
/// other scalar or vector uniform into the slots in the same order, so both sides agree slot for slot. Filter
/// covers local filters and texture effects alike; text animations and other programs have no slots.
const QStringList& EngineFilledUniforms(PluginProgramKind kind);
