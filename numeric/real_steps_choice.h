// A program that holds both builds' real-valued steps (the web page, where the coprocessor's are
// the integer model of numeric/x87_model.h) says which of them are the demo's before it starts.
#pragma once

enum class RealSteps { Float48, Coprocessor };

void ChooseRealSteps(RealSteps steps);
