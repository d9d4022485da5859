/*
 * Validates XML against XSD files with libxml2, taking either a document's UTF-8 bytes or the SAX
 * events an emitter sends. Compiled schemas are kept in one process-wide map keyed by absolute
 * path, guarded by one mutex, and reused while the file's modification time and size stay the
 * same. Both validar overloads go through comEsquema, which checks the file, gets the compiled
 * schema and turns any failure into one message.
 */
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

// The shared_ptr holders keep the schema alive when the cache drops or replaces its entry during a
// validation.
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
    // The lock is held through the whole compilation, so a new schema is compiled once even when
    // several threads ask for it, and requests for other schemas wait meanwhile.
    std::lock_guard<std::mutex> guarda(trava);
    auto it = cache.find(caminho);
    // A schema edited on disk changes its time or size, is compiled again, and the new entry
    // replaces the old one.
    if (it != cache.end() && it->second->modificado == info.lastModified() && it->second->tamanho == info.size())
        return it->second;

    XmlErros erros;
    const QByteArray local = QFile::encodeName(caminho);
    xmlSchemaParserCtxtPtr ctx = xmlSchemaNewParserCtxt(local.constData());
    xmlSchemaPtr schema = ctx != nullptr ? xmlSchemaParse(ctx) : nullptr;
    xmlSchemaFreeParserCtxt(ctx);
    // A failed compilation is not cached, so each later call tries the file again.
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

// One way of running the schema, with what every way shares: the file and its compiled form,
// libxml2's messages collected while `executar` runs, and the message of a failure. `executar`
// returns true when the document is valid; it may give the message itself.
bool comEsquema(const QString& arquivoSchema, QString& mensagem,
                const std::function<bool(xmlSchemaPtr schema, QString& mensagem)>& executar)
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
    if (executar(schema->schema, mensagem))
        return true;
    // Order of precedence for the message: executar's own text, then libxml2's collected messages,
    // then a generic line naming the schema.
    if (mensagem.isEmpty())
        mensagem = erros.texto();
    if (mensagem.isEmpty())
        mensagem = QStringLiteral("Documento inválido segundo o schema ") + arquivoSchema;
    return false;
}

} // namespace

bool TValidadorXsd::validar(const QByteArray& xmlUtf8, const QString& arquivoSchema, QString& mensagem)
{
    return comEsquema(arquivoSchema, mensagem, [&xmlUtf8](xmlSchemaPtr schema, QString& erro) {
        QStringList errosLeitura;
        xmlDocPtr doc = CryptoInit::lerXml(xmlUtf8, &errosLeitura);
        if (doc == nullptr) {
            erro = errosLeitura.join(QStringLiteral("\r\n"));
            return false;
        }
        xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(schema);
        // Zero means valid; any other code, including the -1 used when no context could be made,
        // means invalid.
        const int r = ctx != nullptr ? xmlSchemaValidateDoc(ctx, doc) : -1;
        xmlSchemaFreeValidCtxt(ctx);
        xmlFreeDoc(doc);
        return r == 0;
    });
}

bool TValidadorXsd::validar(const EmissorSax& emitir, const QString& arquivoSchema, QString& mensagem)
{
    return comEsquema(arquivoSchema, mensagem, [&emitir](xmlSchemaPtr schema, QString&) {
        xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(schema);
        xmlSAXHandlerPtr sax = nullptr;
        void* dados = nullptr;
        // The plug routes the SAX events through the validator: emitir must send its events to
        // this handler with this user data. The result is read only after unplugging.
        xmlSchemaSAXPlugPtr plug = ctx != nullptr ? xmlSchemaSAXPlug(ctx, &sax, &dados) : nullptr;
        bool valido = false;
        if (plug != nullptr) {
            emitir(sax, dados);
            xmlSchemaSAXUnplug(plug);
            valido = xmlSchemaIsValid(ctx) == 1;
        }
        // When plugging fails, the document counts as invalid and the message comes from libxml2's
        // collected errors.
        xmlSchemaFreeValidCtxt(ctx);
        return valido;
    });
}

bool TValidadorXsd::compila(const QString& arquivoSchema)
{
    CryptoInit::xml();
    const QFileInfo info(arquivoSchema);
    if (arquivoSchema.isEmpty() || !info.isFile())
        return false;
    XmlErros erros;
    QString mensagem;
    // A successful compilation stays cached for later validar calls on the same file; the message
    // is discarded.
    return compilar(info, mensagem) != nullptr;
}

void TValidadorXsd::limparCache()
{
    std::lock_guard<std::mutex> guarda(trava);
    // Schemas still in use stay alive through their shared_ptr until that use ends.
    cache.clear();
}
