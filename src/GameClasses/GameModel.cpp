#include "GameClasses/GameModel.h"

namespace KV
{

bool GameModel::SaveProgress()
{
    return mSaveGame ? mSaveGame->SaveGame() : false;
}

} // namespace KV
