// The platform's exception classes and their French message texts.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace colvarin {

// Base of the platform's exceptions. Catch it and its descendants by reference: a copy into the
// base type loses the override, and ClassName would then answer "Exception".
class Exception : public std::exception {
public:
  // SystemError and FileName, when a system call failed on a file: the errno it
  // gave and the file it was about, for messages that tell the reason.
  explicit Exception(std::string Message, int SystemError = 0, std::string FileName = {})
      : Message_(std::move(Message)), SystemError_(SystemError), FileName_(std::move(FileName)) {}
  const std::string& Message() const { return Message_; }
  // The pointer leads into Message_, so it is valid only while the exception object lives.
  const char* what() const noexcept override { return Message_.c_str(); }
  virtual std::string ClassName() const { return "Exception"; }
  // 0 stands for no known reason; WithWriteReason tests it to decide whether an EWriteError still
  // needs the file's last error.
  int SystemError() const { return SystemError_; }
  const std::string& FileName() const { return FileName_; }

private:
  std::string Message_;
  int SystemError_ = 0;
  std::string FileName_;
};

// Defines one class per use. The inherited constructors let it take the message, errno and file
// name as Exception does, and #Name turns the identifier itself into the ClassName text, so
// renaming a class changes what ClassName returns.
#define COLVARIN_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                        \
  public:                                                           \
    using Base::Base;                                               \
    std::string ClassName() const override { return #Name; }       \
  };

// Base must already be defined, so the order of these lines matters. A handler for EStreamError
// also receives EFilerError, EReadError and EWriteError, as well as EFOpenError and EFCreateError;
// WithWriteReason catches EWriteError alone, so an EFCreateError would pass through it unchanged.
COLVARIN_EXCEPTION(EInvalidGraphic, Exception)
COLVARIN_EXCEPTION(EInvalidGraphicOperation, Exception)
COLVARIN_EXCEPTION(EConvertError, Exception)
COLVARIN_EXCEPTION(EStreamError, Exception)
COLVARIN_EXCEPTION(EFilerError, EStreamError)
COLVARIN_EXCEPTION(EReadError, EFilerError)
COLVARIN_EXCEPTION(EWriteError, EFilerError)
COLVARIN_EXCEPTION(EFOpenError, EStreamError)
COLVARIN_EXCEPTION(EFCreateError, EStreamError)
COLVARIN_EXCEPTION(EOutOfMemory, Exception)
COLVARIN_EXCEPTION(EOutOfResources, Exception)
COLVARIN_EXCEPTION(EClipboardException, Exception)
COLVARIN_EXCEPTION(EPrinter, Exception)
COLVARIN_EXCEPTION(EThread, Exception)
COLVARIN_EXCEPTION(EListError, Exception)
// The silent abort: handlers of the application's error box do not show it.
COLVARIN_EXCEPTION(EAbort, Exception)

#undef COLVARIN_EXCEPTION

// Raises the silent abort.
[[noreturn]] void Abort();

// Replaces each %s or %d of Pattern, in order, by the next argument; "%%" gives "%".
std::string Format(const std::string& Pattern, std::initializer_list<std::string> Args);

// Message texts of the platform.
inline constexpr const char* SUnknownExtension = "Extension de fichier image inconnue (.%s)";
// The two %s are filled in order: "TBitmap" and "TIcon" give "Impossible d'affecter TBitmap à
// TIcon". A rewording that swaps them must swap the arguments too.
inline constexpr const char* SAssignError = "Impossible d'affecter %s à %s";
inline constexpr const char* SUnknownClipboardFormat = "Format de Presse-papiers non supporté";
inline constexpr const char* SScanLine = "Indice ligne hors limites";
inline constexpr const char* SOutOfResources = "Ressources système insuffisantes";
inline constexpr const char* SOutOfMemory = "Mémoire insuffisante";
// Default Message of the size checks, raised for a negative size or a depth below 1.
inline constexpr const char* SInvalidImage = "Format d'image non valide";
inline constexpr const char* SInvalidBitmap = "L'image bitmap n'est pas valide";
inline constexpr const char* SInvalidIcon = "L'icône n'est pas valide";
inline constexpr const char* SInvalidMetafile = "Le métafichier n'est pas valide";
inline constexpr const char* SInvalidPixelFormat = "Format de pixel non valide";
// Format takes only strings, so the numbers for %d are converted beforehand: "70000" and "2" give
// "Image trop grande (70000 x 2)".
inline constexpr const char* SBitmapTooLarge = "Image trop grande (%d x %d)";
inline constexpr const char* SFOpenError = "Impossible d'ouvrir le fichier %s";
inline constexpr const char* SFCreateError = "Impossible de créer le fichier %s";
inline constexpr const char* SReadError = "Erreur de lecture du flux";
inline constexpr const char* SWriteError = "Erreur d'écriture du flux";
inline constexpr const char* SSeekNotImplemented = "Positionnement impossible dans ce flux";
inline constexpr const char* SChangeIconSize = "Impossible de modifier la taille d'une icône";
inline constexpr const char* SNoCanvasHandle = "Le canevas ne permet pas de dessiner";
inline constexpr const char* SCannotOpenClipboard = "Impossible d'ouvrir le Presse-papiers";
inline constexpr const char* SNoDefaultPrinter = "Il n'y a pas d'imprimante par défaut actuellement sélectionnée";
inline constexpr const char* SPrinting = "Impression en cours";
inline constexpr const char* SListIndexError = "Indice de liste hors limites (%d)";
inline constexpr const char* SThreadCreateError = "Erreur de création du thread : %s";
inline constexpr const char* SJPEGError = "Erreur JPEG #%d";

}  // namespace colvarin
