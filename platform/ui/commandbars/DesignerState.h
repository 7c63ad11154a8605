#pragma once
// Internal: the designer state of the command bars as XML text, written and read through
// platform/xml. The document:
//
//   <CommandBarsState Profile="DesignerFile" FormatVersion="1">
//     <Options UpdatePeriod=".." .../>                                (SerializeOptions)
//     <CommandBars>
//       <CommandBar Title=".." Class="CXTPMenuBar|CXTPToolBar|PopupBar" BarID="n" Type="0|1|2"
//                   Listed="1" [Catalogue="1"] Position Row Offset Visible Customizable
//                   Closeable [TearOffCaption TearOffId TearOffWidth]>
//         <Controls>
//           <Control Type Id Caption Parameter IconId [CommandBarId] TooltipText
//                    DescriptionText Category Style Width BeginGroup [HideFlags]
//                    Enabled Visible Checked Text ListIndex DropDownListStyle>
//             <List><Item>text</Item>...</List>                        (combo boxes)
//           </Control>
//         </Controls>
//       </CommandBar>
//       ... the listed bars in order (menu bar first), the catalogue (Title "Controls",
//       Catalogue="1") and every pop-up bar a control opens (CommandBarId = its BarID)
//     </CommandBars>
//     <HiddenCommands><Command Id="n"/></HiddenCommands>
//     <Images><IconSet Id="n"><Icon Width Height State>base64 PNG</Icon></IconSet></Images>
//     <Shortcuts><Accel virt="flags" key="vk" Id="command"/></Shortcuts>
//   </CommandBarsState>
//
// Reading accepts and ignores child elements it does not know (callers add their own, such
// as tags under controls and bars); unknown or malformed attributes and missing required
// ones are listed as load problems, and what can be read is loaded.
#include <QString>

namespace qx::ui {

class CommandBars;
class PersistOptions;

class DesignerState {
 public:
  static QString save(CommandBars* root, const QString& profile, const PersistOptions& options);
  // Raises ComError 5 for text that is not XML, not a state, or of another profile (when
  // profile is not empty); nothing is changed then.
  static void load(CommandBars* root, const QString& xml, const QString& profile, const PersistOptions& options);

 private:
  class Writer;
  class Builder;
};

}  // namespace qx::ui
