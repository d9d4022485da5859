#include "platform/crypto/TValidadorXsd.h"

#include <map>
#include <memory>
#include <mutex>

#include <QFile>
#include <QFileInfo>

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include "platform/crypto/CryptoInit.h"
#include "platform/crypto/XmlErros.h"

namespace {

struct SchemaCompilado
{
    xmlSchemaPtr schema = nullptr;
    QDateTime modificado;
    qint64 tamanho = -1;
    ~SchemaCompilado() { xmlSchemaFree(schema); }
};

std::mutex trava;
std::map<QString, std::shared_ptr<SchemaCompilado>> cache;

// The compiled schema, or nullptr with the compiler's messages.
std::shared_ptr<SchemaCompilado> compilar(const QFileInfo& info, QString& mensagem)
{
    const QString caminho = info.absoluteFilePath();
    std::lock_guard<std::mutex> guarda(trava);
    auto it = cache.find(caminho);
    if (it != cache.end() && it->second->modificado == info.lastModified() && it->second->tamanho == info.size())
        return it->second;

    XmlErros erros;
    const QByteArray local = QFile::encodeName(caminho);
    xmlSchemaParserCtxtPtr ctx = xmlSchemaNewParserCtxt(local.constData());
    xmlSchemaPtr schema = ctx != nullptr ? xmlSchemaParse(ctx) : nullptr;
    xmlSchemaFreeParserCtxt(ctx);
    if (schema == nullptr) {
        mensagem = erros.texto();
        if (mensagem.isEmpty())
            mensagem = QStringLiteral("Schema inválido: ") + caminho;
        return nullptr;
    }
    auto novo = std::make_shared<SchemaCompilado>();
    novo->schema = schema;
    novo->modificado = info.lastModified();
    novo->tamanho = info.size();
    cache[caminho] = novo;
    return novo;
}

} // namespace

bool TValidadorXsd::validar(const QByteArray& xmlUtf8, const QString& arquivoSchema, QString& mensagem)
{
    mensagem.clear();
    CryptoInit::xml();
    const QFileInfo info(arquivoSchema);
    if (arquivoSchema.isEmpty() || !info.isFile()) {
        mensagem = QStringLiteral("Arquivo de schema não encontrado: ") + arquivoSchema;
        return false;
    }
    const std::shared_ptr<SchemaCompilado> schema = compilar(info, mensagem);
    if (!schema)
        return false;

    QStringList errosLeitura;
    xmlDocPtr doc = CryptoInit::lerXml(xmlUtf8, &errosLeitura);
    if (doc == nullptr) {
        mensagem = errosLeitura.join(QStringLiteral("\r\n"));
        return false;
    }
    XmlErros erros;
    xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(schema->schema);
    const int r = ctx != nullptr ? xmlSchemaValidateDoc(ctx, doc) : -1;
    xmlSchemaFreeValidCtxt(ctx);
    xmlFreeDoc(doc);
    if (r == 0)
        return true;
    mensagem = erros.texto();
    if (mensagem.isEmpty())
        mensagem = QStringLiteral("Documento inválido segundo o schema ") + arquivoSchema;
    return false;
}

bool TValidadorXsd::validar(const EmissorSax& emitir, const QString& arquivoSchema, QString& mensagem)
{
    mensagem.clear();
    CryptoInit::xml();
    const QFileInfo info(arquivoSchema);
    if (arquivoSchema.isEmpty() || !info.isFile()) {
        mensagem = QStringLiteral("Arquivo de schema não encontrado: ") + arquivoSchema;
        return false;
    }
    const std::shared_ptr<SchemaCompilado> schema = compilar(info, mensagem);
    if (!schema)
        return false;

    XmlErros erros;
    xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(schema->schema);
    xmlSAXHandlerPtr sax = nullptr;
    void* dados = nullptr;
    xmlSchemaSAXPlugPtr plug = ctx != nullptr ? xmlSchemaSAXPlug(ctx, &sax, &dados) : nullptr;
    bool valido = false;
    if (plug != nullptr) {
        emitir(sax, dados);
        xmlSchemaSAXUnplug(plug);
        valido = xmlSchemaIsValid(ctx) == 1;
    }
    xmlSchemaFreeValidCtxt(ctx);
    if (valido)
        return true;
    mensagem = erros.texto();
    if (mensagem.isEmpty())
        mensagem = QStringLiteral("Documento inválido segundo o schema ") + arquivoSchema;
    return false;
}

void TValidadorXsd::limparCache()
{
    std::lock_guard<std::mutex> guarda(trava);
    cache.clear();
}
