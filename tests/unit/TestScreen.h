/*
 * Lets a test check call order across screens: callbacks append "name:what" to the journal, so
 * entries from several screens interleave as they happened. A message can also make the screen act
 * back, by queuing another message or activating a screen.
 */
#pragma once

#include "Interfaces/TScreen.h"

#include <string>
#include <vector>

namespace KV
{
namespace test
{

// A screen that records what the framework asks of it, into a journal shared by several.
class RecordingScreen : public TScreen
{
public:
    // The journal is borrowed, not owned, so it must outlive the screen; null turns recording off.
    RecordingScreen(std::vector<std::string>* journal, std::string name)
        : mJournal(journal), mName(std::move(name))
    {
    }

    void LoadContent() override
    {
        Note("load");
        if (mLoadInBackground)
        {
            // Follows the background contract: count items, then flag completion and activate.
            mItemsTotal = 3;
            for (int i = 0; i < 3; ++i)
            {
                // Three pauses stretch the load to about 15 ms, with mItemsLoaded passing through
                // 1 and 2 on the way to 3.
                sf::sleep(sf::milliseconds(5));
                ++mItemsLoaded;
            }
            mLoadDone = true;
            OnActivate();
        }
    }
    void UnloadContent() override { Note("unload"); }
    void HandleInput() override { Note("input"); }
    void HandleEvent(const sf::Event&) override { Note("event"); }
    void HandleMessage(int32_t message) override
    {
        // Noted before the reactions below, so "msg7" precedes whatever an activation it triggers
        // records.
        Note("msg" + std::to_string(message));
        mMessagesSeen.push_back(message);
        if (message == mEchoOn && mMessages)
            mMessages->push_back(mEchoWith);
        if (message == mActivateOn && mScreenManager)
            mScreenManager->ActivateScreen(mActivateId, true);
    }
    // Counted, not journalled, so the journal's content does not depend on how many updates ran.
    void Update() override { ++mUpdates; }
    void Draw(sf::RenderWindow&) override { Note("draw"); }
    void OnActivate() override { Note("activate"); }
    void OnDeactivate() override { Note("deactivate"); }

    std::vector<int32_t> mMessagesSeen;
    int mUpdates = 0;
    // Until a test sets a trigger, only message -100 matches it.
    int32_t mEchoOn = -100, mEchoWith = 0;
    int32_t mActivateOn = -100;
    std::string mActivateId;

private:
    void Note(const std::string& what)
    {
        if (mJournal)
            mJournal->push_back(mName + ":" + what);
    }
    std::vector<std::string>* mJournal;
    std::string mName;
};

} // namespace test
} // namespace KV
