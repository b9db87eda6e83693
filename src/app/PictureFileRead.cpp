/*
 * Loads a picture file while passing on its progress, and rethrows a failed read with the file's
 * name added.
 */
#include "app/PictureFileRead.h"

#include "platform/Exceptions.h"
#include "platform/Picture.h"
#include "ui/BackgroundWork.h"

namespace colvarin {

std::unique_ptr<TGraphic> ReadPictureFile(const std::string& FileName, TWorkProgress& Progress) {
  TPicture loaded;
  loaded.OnProgress = [&Progress](TObject*, TProgressStage, uint8_t Percent, bool, const TRect&, const std::string&) {
    Progress.SetPercent(Percent);
  };
  loaded.LoadFromFile(FileName);
  // The graphic leaves the local TPicture, so it outlives it and belongs to the caller.
  return loaded.ReleaseGraphic();
}

std::string OpenFailureMessage(const std::string& ReaderMessage, const std::string& FileName) {
  return ReaderMessage + "\n\nFichier : " + FileName;
}

void RaiseOpenFailure(const std::string& FileName) {
  // The bare throw needs an exception being handled; without one the program terminates. Specific
  // types come before std::exception because the first matching handler wins.
  try {
    throw;
  } catch (const EAbort&) {
    throw;
  } catch (const EInvalidGraphic& error) {
    throw EInvalidGraphic(OpenFailureMessage(error.what(), FileName));
  } catch (const std::exception& error) {
    throw Exception(OpenFailureMessage(error.what(), FileName));
  } catch (...) {
    throw Exception(OpenFailureMessage("Erreur inconnue", FileName));
  }
}

}  // namespace colvarin
