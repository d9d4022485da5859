// libFuzzer target: arbitrary bytes into TNFeXmlReader::LerXml on a fresh model. The reader's
// own errors (EFisException, and EFisXmlException and EFisConversaoException, which derive from
// it) are expected answers to bad input; anything else that leaves LerXml, a crash, a sanitizer
// report or a hang is a finding.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "nfe/model/TNFe.h"
#include "nfe/model/xml/EFisXmlException.h"
#include "nfe/model/xml/TNFeXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.Arquivo = QByteArray(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    try {
        leitor.LerXml();
    } catch (const EFisException&) {
    }
    return 0;
}
