// The field look-ups, price references and machine facts of TUtilitarios. Each look-up runs on a
// query of its own, freed when it returns (also when it fails), and never raises.

#include "core/TUtilitarios.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "core/TUtilitariosInterno.h"
#include "core/VersaoPrograma.h"

namespace {

// Reads the caller-named column from the one row that the given SQL selects through its :ID
// parameter, and trims surrounding blanks. The SQL passed in must declare an ID parameter. The
// client and carrier look-ups share this helper and differ only in the table they read.
QString campoDoCadastro(const QString& operacao, const QString& sql, int id, const QString& campo)
{
    return protegido(operacao, QString(), [&] {
        auto q = novaConsulta(sql);
        q->param(QStringLiteral("ID")).setInteger(id);
        q->open();
        return q->field(campo).asString().trimmed();
    });
}

// Blanks are trimmed and letters upper-cased before binding, so " ab12 " is searched as "AB12".
// The reference checks and price look-ups use this, but the product fall-back and GetIDProduto
// bind the text exactly as given.
QString referenciaNormalizada(const QString& referencia) { return referencia.trimmed().toUpper(); }

// The product fall-back: the row whose REFERENCIA is aProduto, then, when `precisaOutra` says so
// of what was read there, the row whose CODIGO is that product's code or aProduto as a number.
template <typename T, typename Ler, typename Precisa>
T campoDoProduto(const QString& operacao, const QString& aProduto, Ler ler, Precisa precisaOutra)
{
    return protegido(operacao, T{}, [&] {
        // The code is fetched up front by its own query through GetIDProduto. It is only used if
        // the row found by REFERENCIA fails the `precisaOutra` test.
        int codigo = TUtilitarios::GetIDProduto(aProduto);
        auto q = novaConsulta(QStringLiteral(" SELECT * FROM CAD_PRODUTOS  \n WHERE \n REFERENCIA=:CODREF "));
        q->param(QStringLiteral("CODREF")).setString(aProduto);
        q->open();
        T valor = ler(*q);
        // Each caller supplies the test that sends the look-up on to the CODIGO query. For text
        // the test is an empty value, for integers a value of zero or less, and for currency an
        // empty result.
        if (!precisaOutra(*q, valor))
            return valor;
        // When GetIDProduto yields 0, the product text itself is read as a decimal number, so "
        // 123 " becomes 123. Text that does not parse leaves the code at 0.
        if (codigo == 0) {
            bool ok = false;
            codigo = aProduto.trimmed().toInt(&ok, 10);
            if (!ok)
                codigo = 0;
        }
        // The query is closed before its SQL is replaced, and the NUMCODIGO parameter exists only
        // after the new statement is set. This lets one query object serve both look-ups.
        q->close();
        q->setSql(QStringLiteral(" SELECT * FROM CAD_PRODUTOS  \n WHERE \n CODIGO=:NUMCODIGO "));
        q->param(QStringLiteral("NUMCODIGO")).setInteger(codigo);
        q->open();
        // Whatever the CODIGO row gives is returned without testing it again. A second miss
        // therefore yields what the reader produces for that result.
        return ler(*q);
    });
}

} // namespace

// For example, GetClienteCampo(15, "NOME") returns the trimmed NOME of the CAD_CLIENTES row whose
// CODIGO is 15.
QString TUtilitarios::GetClienteCampo(int nCliente, const QString& slCampo)
{
    return campoDoCadastro(QStringLiteral("GetClienteCampo"),
                           QStringLiteral(" select * from CAD_CLIENTES where CODIGO=:ID"), nCliente, slCampo);
}

QString TUtilitarios::GetTransportadoraCampo(int nTransportadora, const QString& slCampo)
{
    return campoDoCadastro(QStringLiteral("GetTransportadoraCampo"),
                           QStringLiteral(" select * from CAD_TRANSPORTADORA where CODIGO=:ID"), nTransportadora,
                           slCampo);
}

// REFERENCIA is matched exactly as passed, with no trimming or case change, unlike
// fncReferenciaNome and ValidaReferencia.
int TUtilitarios::GetIDProduto(const QString& aProduto)
{
    return protegido(QStringLiteral("GetIDProduto"), 0, [&] {
        auto q = novaConsulta(QStringLiteral("SELECT CODIGO FROM CAD_PRODUTOS\nWHERE REFERENCIA=:REFERENCIA"));
        q->param(QStringLiteral("REFERENCIA")).setString(aProduto);
        q->open();
        return q->field(QStringLiteral("CODIGO")).asInteger();
    });
}

// A blank value in the reference row makes the look-up read the same column again from the row
// found by code.
QString TUtilitarios::GetProdutoCampo(const QString& aProduto, const QString& aCampo)
{
    return campoDoProduto<QString>(
        QStringLiteral("GetProdutoCampo"), aProduto,
        [&](const Query& q) { return q.field(aCampo).asString().trimmed(); },
        [](const Query&, const QString& v) { return v.isEmpty(); });
}

// Zero or a negative value counts as missing, so a genuine 0 stored in the reference row also
// leads to the CODIGO query.
int TUtilitarios::GetProdutoCampoInteiro(const QString& aProduto, const QString& aCampo)
{
    return campoDoProduto<int>(
        QStringLiteral("GetProdutoCampoInteiro"), aProduto,
        [&](const Query& q) { return q.field(aCampo).asInteger(); },
        [](const Query&, int v) { return v <= 0; });
}

// Only an empty result triggers the query by code. A zero price in a row that was found is
// returned as it is.
Currency TUtilitarios::GetProdutoCampoValor(const QString& aProduto, const QString& aCampo)
{
    return campoDoProduto<Currency>(
        QStringLiteral("GetProdutoCampoValor"), aProduto,
        [&](const Query& q) { return q.field(aCampo).asCurrency(); },
        [](const Query& q, Currency) { return q.isEmpty(); });
}

QString TUtilitarios::GetCNPJFabricante(const QString& aProduto)
{
    // Blank or whitespace-only input returns an empty string without touching the database.
    if (aProduto.trimmed().isEmpty())
        return {};
    return protegido(QStringLiteral("GetCNPJFabricante"), QString(), [&] {
        auto q = novaConsulta(QStringLiteral("SELECT FORNECEDOR FROM CAD_PRODUTOS\nWHERE CODIGO=:CODIGO"));
        // The product text is matched against CODIGO, not REFERENCIA, so here it must be a product
        // code.
        q->param(QStringLiteral("CODIGO")).setString(aProduto);
        q->open();
        const int fornecedor = q->field(QStringLiteral("FORNECEDOR")).asInteger();
        // With no supplier set (zero or less), there is no maker to look up, and an empty string
        // is returned.
        if (fornecedor <= 0)
            return QString();
        // The maker of an item is the product's supplier, kept in CAD_FORNECEDOR.
        q->close();
        q->setSql(QStringLiteral("SELECT CPF_CNPJ FROM CAD_FORNECEDOR\nWHERE CODIGO=:CODIGO"));
        q->param(QStringLiteral("CODIGO")).setInteger(fornecedor);
        q->open();
        QString digitos;
        // Only ASCII digits are kept, so "12.345.678/0001-90" becomes "12345678000190".
        for (const QChar c : q->field(QStringLiteral("CPF_CNPJ")).asString()) {
            if (c >= u'0' && c <= u'9')
                digitos += c;
        }
        return digitos;
    });
}

QString TUtilitarios::GetCNPJContador(int nContabilidade)
{
    return protegido(QStringLiteral("GetCNPJContador"), QString(), [&] {
        auto q = novaConsulta(QStringLiteral(" SELECT CNPJ FROM CONTADOR \nWHERE CODIGO=:CODIGO"));
        q->param(QStringLiteral("CODIGO")).setInteger(nContabilidade);
        q->open();
        // The CNPJ is returned as stored: it is neither trimmed nor stripped of punctuation,
        // unlike the maker's number.
        return q->field(QStringLiteral("CNPJ")).asString();
    });
}

QString TUtilitarios::GetFormaPagamento(int aID)
{
    return protegido(QStringLiteral("GetFormaPagamento"), QString(), [&] {
        auto q = novaConsulta(QStringLiteral("SELECT NOME FROM CAD_FORMAPAGTO   \nWHERE\nCODIGO=:CODIGO"));
        q->param(QStringLiteral("CODIGO")).setInteger(aID);
        q->open();
        return q->field(QStringLiteral("NOME")).asString();
    });
}

QString TUtilitarios::GetTipoPagamento(int aIDPagamento)
{
    return protegido(QStringLiteral("GetTipoPagamento"), QString(), [&] {
        auto q = novaConsulta(QStringLiteral("SELECT TIPO_PAGAMENTO FROM CAD_FORMAPAGTO\nWHERE CODIGO=:CODIGO"));
        q->param(QStringLiteral("CODIGO")).setInteger(aIDPagamento);
        q->open();
        // The type is upper-cased, so "dinheiro" and "DINHEIRO" come back the same.
        return q->field(QStringLiteral("TIPO_PAGAMENTO")).asString().toUpper();
    });
}

bool TUtilitarios::ChecarCreditoCliente(int nCliente)
{
    return protegido(QStringLiteral("ChecarCreditoCliente"), false, [&] {
        auto q = novaConsulta(QStringLiteral(" select BLOQUEADO from CAD_CLIENTES \nwhere CODIGO=:CODIGO"));
        q->param(QStringLiteral("CODIGO")).setInteger(nCliente);
        q->open();
        const QString bloqueado = q->field(QStringLiteral("BLOQUEADO")).asString();
        // The result is true only when BLOQUEADO is exactly "S" or "SIM". Lower-case "s", a padded
        // "S ", any other value, or a failed look-up all give false.
        return bloqueado == u"S" || bloqueado == u"SIM";
    });
}

QString TUtilitarios::HDDSerie(const QString& FDrive, const QString& aArquivoIdentidade)
{
    // The drive argument plays no part; the identity comes from the first readable file that
    // passes the test below.
    Q_UNUSED(FDrive)
    const QStringList arquivos = aArquivoIdentidade.isEmpty()
        ? QStringList{QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")}
        : QStringList{aArquivoIdentidade};
    for (const QString& caminho : arquivos) {
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        // At most 64 bytes are read, then trimmed, cut to 8 characters and upper-cased. For
        // example, a file beginning "3f9a0c1b…" yields "3F9A0C1B".
        const QString inicio = QString::fromLatin1(arquivo.read(64)).trimmed().left(8).toUpper();
        // A start shorter than 8 characters, or one with any non-hex character, rejects the file
        // and moves on to the next path. If no file passes, the all-zero string is returned.
        bool hexadecimal = inicio.size() == 8;
        for (const QChar c : inicio)
            hexadecimal = hexadecimal && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
        if (hexadecimal)
            return inicio;
    }
    return QStringLiteral("00000000");
}

QString TUtilitarios::GetVersao(const QString& Arquivo)
{
    // Without a QCoreApplication instance, the running binary's path is taken from /proc/self/exe,
    // which canonicalFilePath resolves below.
    const QString executavel = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                            : QStringLiteral("/proc/self/exe");
    const QString alvo = QFileInfo(Arquivo).canonicalFilePath();
    // A version is reported only for the running executable itself. Canonical paths make symlinks
    // and relative forms compare equal, and a missing file has an empty canonical path, which
    // gives an empty result.
    if (alvo.isEmpty() || alvo != QFileInfo(executavel).canonicalFilePath())
        return {};
    const QStringList partes = QString::fromLatin1(ZAVO_VERSAO_PROGRAMA).split(u'.');
    int numeros[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < partes.size(); ++i)
        numeros[i] = partes.at(i).toInt();
    return QStringLiteral("%1.%2.%3.%4").arg(numeros[0]).arg(numeros[1]).arg(numeros[2]).arg(numeros[3]);
}

QString TUtilitarios::fncReferenciaNome(const QString& sReferencia)
{
    return protegido(QStringLiteral("fncReferenciaNome"), QString(), [&] {
        auto q = novaConsulta(QStringLiteral("SELECT DESCRICAO FROM CAD_PRODUTOS\nWHERE REFERENCIA=:REFERENCIA"));
        q->param(QStringLiteral("REFERENCIA")).setString(referenciaNormalizada(sReferencia));
        q->open();
        return q->field(QStringLiteral("DESCRICAO")).asString().trimmed();
    });
}

bool TUtilitarios::ValidaReferencia(const QString& sReferencia)
{
    return protegido(QStringLiteral("ValidaReferencia"), false, [&] {
        auto q = novaConsulta(
            QStringLiteral(" SELECT COUNT(*) AS RETORNO FROM CAD_PRODUTOS \nWHERE REFERENCIA=:REFERENCIA"));
        q->param(QStringLiteral("REFERENCIA")).setString(referenciaNormalizada(sReferencia));
        q->open();
        // COUNT is read as a 64-bit value, and any match at all gives true.
        return q->field(QStringLiteral("RETORNO")).asInt64() > 0;
    });
}

bool TUtilitarios::ValidaReferenciaTabela(int nTabela, const QString& sReferencia)
{
    return protegido(QStringLiteral("ValidaReferenciaTabela"), false, [&] {
        // The reference must be present in the given price table, found by the table's CODIGO
        // together with the reference.
        auto q = novaConsulta(QStringLiteral("SELECT COUNT(*) AS RETORNO FROM TPRECO_REFERENCIAS\n"
                                             "WHERE CODIGO=:CODIGO\nAND REFERENCIA=:REFERENCIA"));
        q->param(QStringLiteral("CODIGO")).setInteger(nTabela);
        q->param(QStringLiteral("REFERENCIA")).setString(referenciaNormalizada(sReferencia));
        q->open();
        return q->field(QStringLiteral("RETORNO")).asInt64() > 0;
    });
}

Currency TUtilitarios::RetornaReferenciaPrecoVenda(int nEmpresa, const QString& sReferencia)
{
    return protegido(QStringLiteral("RetornaReferenciaPrecoVenda"), Currency(), [&] {
        auto q = novaConsulta(
            QStringLiteral("SELECT PRC_VENDA FROM CAD_PRODUTOS\nWHERE EMPRESA=:EMPRESA\nAND REFERENCIA=:REFERENCIA"));
        q->param(QStringLiteral("EMPRESA")).setInteger(nEmpresa);
        q->param(QStringLiteral("REFERENCIA")).setString(referenciaNormalizada(sReferencia));
        q->open();
        return q->field(QStringLiteral("PRC_VENDA")).asCurrency();
    });
}

Currency TUtilitarios::RetornaReferenciaPrecoTabela(int nTabela, const QString& sReferencia)
{
    return protegido(QStringLiteral("RetornaReferenciaPrecoTabela"), Currency(), [&] {
        auto q = novaConsulta(QStringLiteral("SELECT PRC_VENDA FROM TPRECO_REFERENCIAS\n"
                                             "WHERE CODIGO=:CODIGO\nAND REFERENCIA=:REFERENCIA"));
        q->param(QStringLiteral("CODIGO")).setInteger(nTabela);
        q->param(QStringLiteral("REFERENCIA")).setString(referenciaNormalizada(sReferencia));
        q->open();
        return q->field(QStringLiteral("PRC_VENDA")).asCurrency();
    });
}
