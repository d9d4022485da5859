#include "tests/support/EsquemaNFeTeste.h"

#include <map>
#include <stdexcept>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include "platform/paths/ProgramFiles.h"

namespace {

// Collects libxml2's structured errors while one parse or validation runs.
void ColetarErro(void* destino, xmlErrorPtr erro)
{
    if (erro == nullptr)
        return;
    auto* mensagens = static_cast<QStringList*>(destino);
    QString texto = QString::fromUtf8(erro->message != nullptr ? erro->message : "").trimmed();
    mensagens->append(QStringLiteral("linha %1: %2").arg(erro->line).arg(texto));
}

// Installs the error collector for one scope and restores libxml2's default afterwards.
class ColetorErros
{
public:
    explicit ColetorErros(QStringList& mensagens) { xmlSetStructuredErrorFunc(&mensagens, ColetarErro); }
    ~ColetorErros() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    ColetorErros(const ColetorErros&) = delete;
    ColetorErros& operator=(const ColetorErros&) = delete;
};

// One compiled schema per file for the whole executable; they live until the process ends.
xmlSchemaPtr EsquemaCompilado(const QString& caminho)
{
    static std::map<QString, xmlSchemaPtr> compilados;
    auto achado = compilados.find(caminho);
    if (achado != compilados.end())
        return achado->second;

    QStringList mensagens;
    xmlSchemaPtr esquema = nullptr;
    {
        ColetorErros coletor(mensagens);
        // The schemas import only files of their own folder: nothing may come from the network.
        xmlExternalEntityLoader anterior = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        QByteArray arquivo = QFile::encodeName(caminho);
        xmlSchemaParserCtxtPtr contexto = xmlSchemaNewParserCtxt(arquivo.constData());
        if (contexto != nullptr) {
            esquema = xmlSchemaParse(contexto);
            xmlSchemaFreeParserCtxt(contexto);
        }
        xmlSetExternalEntityLoader(anterior);
    }
    if (esquema == nullptr)
        throw std::runtime_error("Esquema não compilado: " + caminho.toStdString() + ": "
                                 + mensagens.join(QStringLiteral("; ")).toStdString());
    compilados.emplace(caminho, esquema);
    return esquema;
}

} // namespace

QString PastaEsquemasNFe()
{
    return ProgramFiles::nfeSchemas();
}

bool EsquemasNFeDisponiveis()
{
    return QFileInfo::exists(PastaEsquemasNFe() + QStringLiteral("/nfe_v4.00.xsd"));
}

TResultadoEsquema ValidarEsquemaNFe(const QByteArray& xml, const QString& arquivoEsquema)
{
    xmlSchemaPtr esquema = EsquemaCompilado(PastaEsquemasNFe() + QLatin1Char('/') + arquivoEsquema);

    TResultadoEsquema resultado;
    ColetorErros coletor(resultado.Mensagens);
    // No XML_PARSE_NOENT and no XML_PARSE_DTDLOAD: entities stay unexpanded, no DTD is fetched.
    xmlDocPtr documento = xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "documento.xml", "UTF-8",
                                        XML_PARSE_NONET);
    if (documento == nullptr) {
        if (resultado.Mensagens.isEmpty())
            resultado.Mensagens.append(QStringLiteral("documento não é XML bem formado"));
        return resultado;
    }
    xmlSchemaValidCtxtPtr validacao = xmlSchemaNewValidCtxt(esquema);
    xmlSchemaSetValidStructuredErrors(validacao, ColetarErro, &resultado.Mensagens);
    int codigo = xmlSchemaValidateDoc(validacao, documento);
    xmlSchemaFreeValidCtxt(validacao);
    xmlFreeDoc(documento);
    resultado.Valido = codigo == 0;
    return resultado;
}
