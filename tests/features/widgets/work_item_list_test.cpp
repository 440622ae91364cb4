#include "features/widgets/work_item_list.h"
#include "features/widgets/work_item_tile.h"

#include <QStringList>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const WorkItem editor = itemForApp(QStringLiteral("code"), QStringLiteral("Visual Studio Code"));
const WorkItem wiki(ItemKind::site, QStringLiteral("en.wikipedia.org"), QStringLiteral("en.wikipedia.org"));
const WorkItem lecture(ItemKind::video, QStringLiteral("abc123"), QStringLiteral("Alkenes lecture"));
const WorkItem terminal = itemForApp(QStringLiteral("xterm"), QStringLiteral("Terminal"));

QStringList shownIds(const WorkItemList& list)
{
    QStringList ids;
    for (const WorkItemTile* tile : list.tiles())
        ids << tile->item().id();
    return ids;
}

TEST(WorkItemList, GroupsAppsSitesVideosKeepingTheOrderWithinAKind)
{
    WorkItemList list;
    list.showItems({lecture, wiki, editor, terminal});
    EXPECT_EQ(shownIds(list), QStringList({editor.id(), terminal.id(), wiki.id(), lecture.id()}));
}

TEST(WorkItemList, FollowsTheListByDifferenceNotByRebuilding)
{
    WorkItemList list;
    list.showItems({editor, wiki});
    const WorkItemTile* editorTile = list.tiles()[0];
    ASSERT_EQ(list.tilesMade(), 2);

    // A window's title changed and a video was opened: one new tile, the
    // editor's tile keeps its place and takes the new title.
    const WorkItem renamed = itemForApp(QStringLiteral("code"), QStringLiteral("notes.md — Visual Studio Code"));
    list.showItems({renamed, wiki, lecture});
    EXPECT_EQ(list.tilesMade(), 3);
    EXPECT_EQ(list.tiles()[0], editorTile);
    EXPECT_EQ(editorTile->title(), renamed.title());

    // The same list again, or the same ids, makes nothing new.
    list.showItems({renamed, wiki, lecture});
    list.showItems(QList<WorkItem>{renamed, wiki, lecture});
    EXPECT_EQ(list.tilesMade(), 3);

    list.showItems({lecture});
    EXPECT_EQ(shownIds(list), QStringList({lecture.id()}));
}

TEST(WorkItemList, SubtitlesShowOnlyWhenNotBlankAndFollowTheirChanges)
{
    WorkItemList list;
    list.showItems({editor, wiki}, {{wiki.id(), QStringLiteral("the reaction tables are here")}});
    EXPECT_EQ(list.tiles()[1]->subtitle(), QStringLiteral("the reaction tables are here"));
    EXPECT_TRUE(list.tiles()[0]->findChild<QWidget*>(QStringLiteral("itemSubtitle:") + list.tiles()[0]->property("itemId").toString())->isHidden());
    EXPECT_FALSE(list.tiles()[1]->findChild<QWidget*>(QStringLiteral("itemSubtitle:") + list.tiles()[1]->property("itemId").toString())->isHidden());

    list.showItems({editor, wiki}, {{wiki.id(), QStringLiteral("   ")}});
    EXPECT_TRUE(list.tiles()[1]->findChild<QWidget*>(QStringLiteral("itemSubtitle:") + list.tiles()[1]->property("itemId").toString())->isHidden());
}

TEST(WorkItemList, TheRemoveButtonOnlyWithAnActionAndItNamesItsItem)
{
    WorkItemList plain;
    plain.showItems({editor});
    EXPECT_EQ(plain.tiles()[0]->removeButton(), nullptr);

    QStringList removed;
    WorkItemList removable([&](const WorkItem& item) { removed << item.id(); });
    removable.showItems({editor, wiki});
    QToolButton* button = removable.tiles()[1]->removeButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Not part of this work"));
    button->click();
    EXPECT_EQ(removed, QStringList({wiki.id()}));
}

} // namespace
