/*
 * Fills in purchases' invoice totals from the NF-e XML files that an import left in the entry
 * folder, and lists payables that need a decision at start-up. ArquivosPorChave indexes the folder
 * by access key, ValorDaNota reads one file's vNF, and AtualizarAntigas uses both for purchases
 * whose TOTAL_NF_NOTA is still null. It marks a purchase 'SIM' with the invoice total, or 'NAO'
 * when the purchase has no key. FretesDobrados and ParcelasReabertas select two kinds of unpaid
 * payables, and each Mensagem function joins its list into one notice.
 */
#include "core/compras/TTotalNotaCompras.h"

#include <exception>
#include <memory>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "nfe/model/TNFe.h"
#include "nfe/model/xml/TNFeXmlReader.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/xml/LimitesXml.h"

namespace {

// Never more than an import reads.
constexpr qint64 kTamanhoMaximo = 10LL * 1024 * 1024;

// A purchase's payable as the start-up's notices name it: with its company (code and name), since
// they run before one is chosen and the keys that decide are in that company's windows. Joined, not
// formatted: a company's name may hold a '%'.
QString NomeDaContaDaCompraNoInicio(const QString& ADocumento, int AEmpresa, const QString& ANomeEmpresa,
                                    const QString& ANota, int ACompra, Currency AValor)
{
    // For example, document "DUP-1", company 2 "Loja", note "456" and purchase 78 give "DUP-1
    // (empresa 2 - Loja, NF-e 456, compra 78, R$ ", then the value's text, then ")".
    return ADocumento + QStringLiteral(" (empresa ") + QString::number(AEmpresa) + QStringLiteral(" - ") + ANomeEmpresa
           + QStringLiteral(", NF-e ") + ANota + QStringLiteral(", compra ") + QString::number(ACompra)
           + QStringLiteral(", R$ ") + AValor.toText(2, true) + u')';
}

} // namespace

QHash<QString, QString> TTotalNotaCompras::ArquivosPorChave(const QString& APastaEntrada)
{
    // A name must be exactly 44 digits followed by "-procNFe.xml" or "-nfe.xml", matched
    // case-sensitively. Subfolders are searched as well.
    static const QRegularExpression nome(QStringLiteral("^([0-9]{44})-(procNFe|nfe)\\.xml$"));
    QHash<QString, QString> arquivos;
    // An empty path gives an empty map without touching the file system, so every purchase with a
    // key waits.
    if (APastaEntrada.isEmpty())
        return arquivos;
    QDirIterator it(APastaEntrada, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const QRegularExpressionMatch m = nome.match(it.fileName());
        if (!m.hasMatch())
            continue;
        const QString chave = m.captured(1);
        // The import's own copy is the document it accepted.
        if (m.captured(2) == u"procNFe" || !arquivos.contains(chave))
            arquivos.insert(chave, caminho);
    }
    return arquivos;
}

std::optional<Currency> TTotalNotaCompras::ValorDaNota(const QString& AArquivo, const QString& AChave)
{
    try {
        QFile arquivo(AArquivo);
        if (!arquivo.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Reading one byte past the limit separates a file of exactly 10 MiB, which reads 10485760
        // bytes and passes, from a larger one, which reads 10485761 bytes and is refused rather
        // than cut short.
        const QByteArray xml = arquivo.read(kTamanhoMaximo + 1);
        if (xml.size() > kTamanhoMaximo || !LimitesXml::Recusa(xml).isEmpty())
            return std::nullopt;
        TNFe nfe;
        TNFeXmlReader leitor(&nfe);
        leitor.Arquivo = xml;
        (void)leitor.LerXml();
        // The reader's own result is ignored. What decides is whether the parsed ID ends with the
        // key from the file name, which rejects a file under another key's name and one that
        // yielded no ID.
        if (!nfe.infNFe.ID.endsWith(AChave))
            return std::nullopt;
        return nfe.Total.ICMSTot.vNF;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int TTotalNotaCompras::AtualizarAntigas(Connection& AConexao, const QString& APastaEntrada)
{
    struct TCompraSemTotal
    {
        int codigo;
        QString chave;
    };
    QList<TCompraSemTotal> compras;
    {
        // The whole list is read and the cursor closed before any update runs. Keys are trimmed so
        // that padding does not stop them matching file names.
        Query q(AConexao, QStringLiteral("SELECT CODIGO, CHAVE_NFE FROM COMPRAS WHERE TOTAL_NF_NOTA IS NULL ORDER BY CODIGO"));
        for (q.open(); !q.eof(); q.next())
            compras.append({q.field(0).asInteger(), q.field(1).asString().trimmed()});
    }
    if (compras.isEmpty())
        return 0;
    const QHash<QString, QString> arquivos = ArquivosPorChave(APastaEntrada);
    // Both updates repeat TOTAL_NF_NOTA IS NULL, so a row that another computer has already set is
    // left alone with rowsAffected 0.
    Query nota(AConexao, QStringLiteral("UPDATE COMPRAS SET TOTAL_NF = :TOTAL, TOTAL_NF_NOTA = 'SIM' WHERE CODIGO = :C "
                                        "AND TOTAL_NF_NOTA IS NULL"));
    Query mantida(AConexao, QStringLiteral("UPDATE COMPRAS SET TOTAL_NF_NOTA = 'NAO' WHERE CODIGO = :C AND "
                                           "TOTAL_NF_NOTA IS NULL"));
    int atualizadas = 0;
    for (const TCompraSemTotal& c : std::as_const(compras)) {
        std::optional<Currency> valor;
        if (c.chave.isEmpty()) {
            // No key, no invoice to read: its total stays its products' sum.
        } else if (const auto it = arquivos.constFind(c.chave); it != arquivos.constEnd()) {
            valor = ValorDaNota(*it, c.chave);
            // An unreadable or mismatched file, or a total of zero or less, leaves the purchase
            // null so it is tried again on a later call.
            if (!valor || *valor <= Currency())
                continue;
        } else {
            // The copy is on the computer that imported it, which may be another one of the shop:
            // the purchase waits for that computer's start (read meanwhile as its products' sum).
            continue;
        }
        try {
            // A set valor means a key and a positive total, written with 'SIM'. Otherwise only the
            // keyless branch reaches here, and it is marked 'NAO'.
            Query& q = valor ? nota : mantida;
            if (valor)
                nota.param(QStringLiteral("TOTAL")).setCurrency(*valor);
            q.param(QStringLiteral("C")).setInteger(c.codigo);
            q.execute();
            // Only written totals are counted, not 'NAO' marks. For example, three keyless
            // purchases and two found files return 2.
            if (valor && q.rowsAffected() == 1)
                ++atualizadas;
        } catch (const DbError& e) {
            // Another computer starting at the same time wrote it first: its row is as it left it.
            if (!e.isLockConflict())
                throw;
        }
    }
    return atualizadas;
}

QList<TFreteDobrado> TTotalNotaCompras::FretesDobrados(Connection& AConexao, int ATitulo)
{
    // The purchase's total is its invoice's value ('SIM'), and the supplier's instalments of the
    // import ("COMPRA") already add up to it: the freight is inside them. A partial payment's
    // remainder copies its payable's purchase and origin while that payable keeps its value: only
    // the instalments themselves are summed.
    Query q(AConexao, QStringLiteral(
                          "SELECT F.CODIGO, F.DOCUMENTO, F.IDCOMPRA, C.NOTAFISCAL, F.VALOR, C.EMPRESA, E.RAZAO_SOCIAL\n"
                          "FROM FIN_CTAPAGAR F\n"
                          "JOIN COMPRAS C ON C.CODIGO = F.IDCOMPRA\n"
                          "LEFT JOIN CONFIG_EMPRESAS E ON E.EMPRESA = C.EMPRESA\n"
                          "WHERE TRIM(F.ORIGEM) = 'FRETE' AND COALESCE(F.QUITADO, 'NAO') = 'NAO'\n"
                          "  AND COALESCE(F.VALOR_PAGO, 0) = 0 AND C.TOTAL_NF_NOTA = 'SIM' AND C.TOTAL_NF > 0\n"
                          "  AND (:TITULO = 0 OR F.CODIGO = :TITULO)\n"
                          "  AND (SELECT SUM(P.VALOR) FROM FIN_CTAPAGAR P WHERE P.IDCOMPRA = C.CODIGO\n"
                          "       AND TRIM(P.ORIGEM) = 'COMPRA' AND P.ID_TITULO_ORIGEM IS NULL) >= C.TOTAL_NF\n"
                          "ORDER BY C.EMPRESA, F.CODIGO"));
    // An ATitulo of 0 selects every such payable. A code limits the result to that title, or to
    // nothing if the title does not qualify.
    q.param(QStringLiteral("TITULO")).setInteger(ATitulo);
    QList<TFreteDobrado> r;
    for (q.open(); !q.eof(); q.next())
        r.append({q.field(0).asInteger(), q.field(1).asString().trimmed(), q.field(2).asInteger(),
                  q.field(3).asString().trimmed(), q.field(4).asCurrency(), q.field(5).asInteger(),
                  q.field(6).asString().trimmed()});
    return r;
}

QString TTotalNotaCompras::MensagemFretesDobrados(const QList<TFreteDobrado>& AFretes)
{
    QStringList nomes;
    for (const TFreteDobrado& f : AFretes)
        nomes.append(NomeDaContaDaCompraNoInicio(f.DOCUMENTO, f.EMPRESA, f.NOME_EMPRESA, f.NOTAFISCAL, f.IDCOMPRA,
                                                 f.VALOR));
    // Both values go through one multi-argument arg call, so a '%' inside a company name in %1 is
    // not taken for a placeholder.
    return QStringLiteral("Contas a pagar de frete lançadas em dobro por uma versão anterior: %1. O frete destas notas "
                          "já está nas parcelas do fornecedor; pagar estas contas paga o frete duas vezes. Exclua-as, "
                          "entrando na empresa de cada uma, em Compra - Nota de Entrada (\"Procurar\" a compra, página das parcelas) com \"%2\": "
                          "nenhum dinheiro é movido. Só as baixe em Contas a Pagar se a transportadora cobrou à parte.")
        .arg(nomes.join(QStringLiteral("; ")), QString::fromUtf8(TeclaExcluirFreteDobrado));
}

QList<TParcelaReaberta> TTotalNotaCompras::ParcelasReabertas(Connection& AConexao, int ATitulo)
{
    // Lists unpaid payables ('QUITADO' null counts as not paid) of purchases the supplier
    // cancelled. A row is left out once it is itself flagged cancelled or kept. IS DISTINCT FROM
    // treats a null flag as not 'SIM'.
    Query q(AConexao, QStringLiteral(
                          "SELECT F.CODIGO, F.DOCUMENTO, F.IDCOMPRA, C.NOTAFISCAL, F.VALOR, C.EMPRESA, E.RAZAO_SOCIAL\n"
                          "FROM FIN_CTAPAGAR F\n"
                          "JOIN COMPRAS C ON C.CODIGO = F.IDCOMPRA\n"
                          "LEFT JOIN CONFIG_EMPRESAS E ON E.EMPRESA = C.EMPRESA\n"
                          "WHERE C.CANCELADA_FORNECEDOR = 'SIM' AND COALESCE(F.QUITADO, 'NAO') <> 'SIM'\n"
                          "  AND F.CANCELADA_FORNECEDOR IS DISTINCT FROM 'SIM' AND F.MANTIDA_FORNECEDOR IS DISTINCT FROM 'SIM'\n"
                          "  AND (:TITULO = 0 OR F.CODIGO = :TITULO)\n"
                          "ORDER BY C.EMPRESA, F.CODIGO"));
    q.param(QStringLiteral("TITULO")).setInteger(ATitulo);
    QList<TParcelaReaberta> r;
    for (q.open(); !q.eof(); q.next())
        r.append({q.field(0).asInteger(), q.field(1).asString().trimmed(), q.field(2).asInteger(),
                  q.field(3).asString().trimmed(), q.field(4).asCurrency(), q.field(5).asInteger(),
                  q.field(6).asString().trimmed()});
    return r;
}

QString TTotalNotaCompras::MensagemParcelasReabertas(const QList<TParcelaReaberta>& AParcelas)
{
    QStringList nomes;
    for (const TParcelaReaberta& p : AParcelas)
        nomes.append(NomeDaContaDaCompraNoInicio(p.DOCUMENTO, p.EMPRESA, p.NOME_EMPRESA, p.NOTAFISCAL, p.IDCOMPRA,
                                                 p.VALOR));
    // Joined in the same way as the freight notice. An empty list leaves %1 empty.
    return QStringLiteral("Contas a pagar em aberto de compras cuja NF-e foi cancelada pelo fornecedor, reabertas por "
                          "um estorno de versão anterior ou mantidas antes de o programa as marcar: %1. Decida cada "
                          "uma entrando na empresa dela, em Compra - Nota de Entrada (\"Procurar\" a compra): se a "
                          "loja pagou o fornecedor mesmo assim, mantenha-as com \"%2\"; senão, exclua a compra com "
                          "\"Excluir\" (estorne-a antes com \"Estornar\" se já foi baixada), que exclui também as suas "
                          "contas a pagar.")
        .arg(nomes.join(QStringLiteral("; ")), QString::fromUtf8(TeclaManterParcelas));
}
