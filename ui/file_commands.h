// The commands that change which calculator the main window shows: Open..., New... and Create
// Clone..., each choosing its file in the documents folder through the file dialogs. A load or
// save error is left pending for the main window to report after the command.
#pragma once

namespace kavel {

class FormView;
class OpenedCalculator;

// The calculator read from the chosen file; it keeps the chosen path, whatever the file says.
void OpenCommand(OpenedCalculator& open);
// An empty calculator saved at once under the chosen name, with a hint where to begin.
void NewCommand(OpenedCalculator& open, FormView& form);
// The open calculator, values and all, saved under the chosen name and continued there.
void CreateCloneCommand(OpenedCalculator& open);

}  // namespace kavel
