// The ids of the application's own texts (resources/app_texts.inc) that the windows show.
#pragma once

namespace kavel {

enum AppTextId : int {
  kReadErrorNoticeText = 2,
  kNoticeOpenText = 3,
  kNoticeNewText = 4,
  kNoticeStandardText = 5,
  kNewCalculatorHintText = 10,
  kCalculatorFilterText = 11,
  kFileDialogTitleText = 12,
  kFieldsLabelText = 20,
  kEditButtonText = 21,
  kDeleteButtonText = 22,
  kUpButtonText = 23,
  kDownButtonText = 24,
  kAddGroupText = 25,
  // 26 to 28 name the field kinds: labelText in kFieldKinds
  kAddButtonText = 29,
  kTitleLabelText = 30,
  kNameLabelText = 31,
  kWhatLabelText = 32,
  kFirstInputKindText = 33,  // "Any value", "Number", "Date/Time", "Formula"
  kFormulaLabelText = 37,
  kItemsLabelText = 38,
  kItemsSyntaxText = 39,
  kFunctionNameNoteText = 40,
  kKeywordNameNoteText = 41,
  kCategoryLabelText = 50,
  kFunctionLabelText = 51,
  kCancelButtonText = 52,
  kInsertableCharactersText = 53,
  kFieldsStyleLabelText = 60,
  kFirstFieldsStyleText = 61,  // "Auto", "1 line", "2 lines"
  kVersionText = 70,
  kPlatformVersionText = 71,
  kHelpWindowTitleText = 80,
  kReloadChangedFileText = 90,
  kKeepChangedFileText = 91,
  kFailedFieldText = 92,
  kFailedAtText = 93,
  kUnreachableFieldText = 94,
  kOutOfDateText = 95,
};

}  // namespace kavel
