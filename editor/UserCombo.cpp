/*
 * Makes a combo report only the user's choices. The popup, the arrow keys and direct calls all end
 * in selectByUser, which sets the selection with a synchronous notification and then calls
 * onUserChange. The popup is a fresh copy of the root menu each time, with a tick on the current
 * item, and it answers asynchronously through a pointer that becomes null if the combo is deleted
 * first.
 */
#include "PluginEditor.h"

using UserCombo = TolvaneAudioProcessorEditor::MainView::UserCombo;

void UserCombo::selectByUser(int itemID)
{
    // A result of 0 means the menu was dismissed with no choice. Choosing the current item again
    // fires no callback.
    if (itemID == 0 || itemID == getSelectedId())
        return;
    // The attachment writes the parameter inside this call, before the user callback looks at it.
    setSelectedId(itemID, juce::sendNotificationSync);
    if (onUserChange)
        onUserChange();
}

void UserCombo::showPopup()
{
    if (!isEnabled())
        return;

    // A copy, so the ticks set here never touch the combo's stored menu.
    auto menu = *getRootMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        auto& item = it.getItem();
        // Items with id 0, such as separators, are left as they are.
        if (item.itemID != 0)
            item.isTicked = item.itemID == getSelectedId();
    }
    menu.setLookAndFeel(&getLookAndFeel());

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(this)
                             .withMinimumWidth(getWidth())
                             .withMaximumNumColumns(1)
                             .withStandardItemHeight(getHeight());

    menu.showMenuAsync(options,
                       [safeThis = juce::Component::SafePointer<UserCombo>(this)](int result)
                       {
                           if (safeThis == nullptr)
                               return;
                           // Clears the combo's popup-active state so that the next click opens the menu
                           // again.
                           safeThis->hidePopup();
                           safeThis->selectByUser(result);
                       });
}

bool UserCombo::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    int step = 0;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        step = -1;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        step = 1;

    const auto mods = key.getModifiers();
    if (step == 0 || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return juce::ComboBox::keyPressed(key);

    juce::Array<int> itemIDs;
    for (juce::PopupMenu::MenuItemIterator it(*getRootMenu()); it.next();)
        if (it.getItem().itemID != 0)
            itemIDs.add(it.getItem().itemID);

    // Up and left step back, down and right step forward, clamped at both ends. With nothing
    // selected, the index is -1: a step forward gives 0, the first item, and a step back clamps to
    // 0 as well.
    const int target = getSelectedItemIndex() + step;
    const int position = target < 0 ? 0 : std::min(target, itemIDs.size() - 1);
    // With an empty menu the clamp yields -1, which this test rejects.
    if (position >= 0 && position < itemIDs.size())
        selectByUser(itemIDs[position]);
    // The key counts as handled even when the selection stays, so the base class never sees a
    // plain arrow key.
    return true;
}
