/*
 * Wraps a given infNFe body in a minimal NFe document, reads it through TNFeXmlReader into a fresh
 * model, and turns the reader's exceptions into one prefixed message so tests compare a single
 * string.
 */
#include "tests/nfe/model/xml/LeituraNFeTeste.h"

#include <stdexcept>

#include <QFile>

#include "nfe/model/xml/EFisXmlException.h"
#include "nfe/model/xml/TNFeXmlReader.h"

QByteArray DocumentoNFe(const QByteArray& corpo, const QByteArray& versao)
{
    // The Id is fixed; only the body and the version attribute vary between documents.
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe35240361234567000117550010000000011000000019\""
           " versao=\"" + versao + "\">" + corpo + "</infNFe></NFe>";
}

std::unique_ptr<TNFe> LerNFe(const QByteArray& xml)
{
    auto nfe = std::make_unique<TNFe>();
    TNFeXmlReader leitor(nfe.get());
    leitor.Arquivo = xml;
    leitor.LerXml();
    return nfe;
}

QString ErroLeitura(const QByteArray& xml)
{
    try {
        // Only whether reading throws matters here; the model is dropped at once.
        static_cast<void>(LerNFe(xml));
    } catch (const EFisXmlException& e) {
        return QStringLiteral("xml: ") + e.mensagem();
    } catch (const EFisConversaoException& e) {
        return QStringLiteral("conversao: ") + e.mensagem();
    } catch (const EFisException& e) {
        return QStringLiteral("fiscal: ") + e.mensagem();
    }
    return {};
}

QByteArray ArquivoDeTeste(const QString& relativo)
{
    QFile arquivo(QStringLiteral(ZAVO_SOURCE_DIR "/tests/data/") + relativo);
    // A missing file throws with its relative path, failing the test instead of reading an empty
    // document.
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("arquivo de teste ausente: " + relativo.toStdString());
    return arquivo.readAll();
}
