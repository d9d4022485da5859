/*
 * Holds one payable being entered or edited, and saves it. Novo sets the defaults; NovoDaCompra
 * fills a payable from a purchase (supplier or carrier, note, plan account and what is still
 * owed); Editar loads an open title. Salvar validates and calls gravar, which writes inside one
 * transaction. When the purchase's total is the invoice's, the payables tied to it are capped at
 * what the invoice still owes, and freight is also capped at the invoice's freight. Salvar's own
 * refusals return the field to focus, while gravar's refusals are TErroBaixa exceptions thrown
 * before the commit.
 */
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"

#include <optional>

#include "core/TSistemaMensagens.h"
#include "finance/baixa/TBaixaTitulo.h"
#include "finance/baixa/TCamposTitulo.h"
#include "finance/baixa/TTravaTitulo.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// A plain information box with OK, used for Salvar's own refusals.
void caixa(const QString& ATexto)
{
    MessagePresenter::current().showStandardBox(StandardBox::Information, QString(), ATexto, StandardButtons::Ok);
}

} // namespace

TFrmIncluirCtaPagarLogica::TFrmIncluirCtaPagarLogica(Connection& AConexao, int AEmpresa)
    : FConexao(AConexao), FEmpresa(AEmpresa)
{
}

void TFrmIncluirCtaPagarLogica::Novo()
{
    // Zeroing the code and the purchase tie drops any title or purchase from an earlier load, so
    // what follows is a free-standing new payable.
    FCodigo = 0;
    FDaCompra = false;
    FIdCompra = 0;
    FOrigem.clear();
    DATA = Clock::today();
    // The due date defaults to thirty calendar days after today.
    VENCIMENTO = DATA.addDays(30);
    QUITADO = QStringLiteral("NAO");
    PROTESTOSTATUS = QStringLiteral("NAO");
    EMPRESA = FEmpresa;
    TIPO = QStringLiteral("PAGAR");
    // IdFornecedor preselects the supplier; 0 or less leaves the supplier empty.
    FORNECEDOR = IdFornecedor > 0 ? QString::number(IdFornecedor) : QString();
    ID_PLANO_CONTA.clear();
    NOTAFISCAL.clear();
    DOCUMENTO.clear();
    NOSSONUMERO.clear();
    VALOR.clear();
    HISTORICO.clear();
    OBSERVACAO.clear();
}

// Each row joins the purchase with one of its payables that is not derived from another title and
// is not AExceto. Because of the LEFT JOIN, a purchase with no payables still gives one row with
// null payable columns, so Nota, Frete and Teto are filled even then. An unknown purchase gives no
// row and leaves every total at its default.
TFrmIncluirCtaPagarLogica::TDevidoCompra TFrmIncluirCtaPagarLogica::DevidoDaCompra(Connection& AConexao, int ACompra,
                                                                                   int AExceto)
{
    TDevidoCompra d;
    Query q(AConexao, QStringLiteral("SELECT COALESCE(C.TOTAL_NF, 0), COALESCE(C.FRETE_VALOR, 0), TRIM(P.DOCUMENTO), P.VALOR,\n"
                                     "  IIF(TRIM(COALESCE(P.ORIGEM, '')) = 'FRETE', 1, 0), IIF(C.TOTAL_NF_NOTA = 'SIM', 1, 0)\n"
                                     "FROM COMPRAS C LEFT JOIN FIN_CTAPAGAR P ON P.IDCOMPRA = C.CODIGO\n"
                                     "  AND P.ID_TITULO_ORIGEM IS NULL AND P.CODIGO <> :EXCETO\n"
                                     "WHERE C.CODIGO = :C ORDER BY P.CODIGO"));
    q.param(QStringLiteral("EXCETO")).setInteger(AExceto);
    q.param(QStringLiteral("C")).setInteger(ACompra);
    for (q.open(); !q.eof(); q.next()) {
        d.Nota = q.field(0).asCurrency();
        d.Frete = q.field(1).asCurrency();
        d.Teto = q.field(5).asInteger() == 1;
        // A row with a null value is a purchase with no payable, or a payable without a value; it
        // adds nothing.
        if (q.field(3).isNull())
            continue;
        const Currency v = q.field(3).asCurrency();
        d.Lancado += v;
        // Only payables whose ORIGEM is 'FRETE' count toward the freight already entered; every
        // payable counts toward the invoice.
        if (q.field(4).asInteger() == 1)
            d.FreteLancado += v;
        // Each counted payable is listed by its trimmed document and amount for the refusal
        // message.
        d.Lancadas.append(QStringLiteral("%1 (R$ %2)").arg(q.field(2).asString(), v.toText(2, true)));
    }
    return d;
}

Currency TFrmIncluirCtaPagarLogica::TDevidoCompra::Falta(bool AFrete) const
{
    // The invoice's value (vNF) is owed once, whoever is paid; the freight inside it, owed to a
    // carrier apart, never beyond the invoice's freight.
    Currency falta = Nota > Lancado ? Nota - Lancado : Currency(0);
    if (AFrete) {
        const Currency frete = Frete > FreteLancado ? Frete - FreteLancado : Currency(0);
        if (frete < falta)
            falta = frete;
    }
    return falta;
}

// Refuses quietly (false) when the purchase is not this company's or does not exist, and with a
// message when its supplier cancelled it.
bool TFrmIncluirCtaPagarLogica::NovoDaCompra(int ACompra, bool AFrete)
{
    Query q(FConexao, QStringLiteral("SELECT FORNECEDOR, TRANSPORTADORA, NOTAFISCAL, ID_PLANO_CONTAS,\n"
                                     "  COALESCE(CANCELADA_FORNECEDOR, 'NAO')\n"
                                     "FROM COMPRAS C WHERE C.CODIGO = :CODIGO AND C.EMPRESA = :EMPRESA"));
    const QString origem = AFrete ? QStringLiteral("FRETE") : QStringLiteral("COMPRA");
    q.param(QStringLiteral("CODIGO")).setInteger(ACompra);
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    q.open();
    if (q.eof())
        return false;
    if (q.field(4).asString() == u"SIM") {
        TSistemaMensagens::Informar(MensagemCompraCancelada(q.field(2).asString()));
        return false;
    }
    // The creditor is the carrier for freight and the supplier otherwise.
    const int credor = q.field(AFrete ? 1 : 0).asInteger();
    const QString nota = q.field(2).asString().trimmed();
    const int conta = q.field(3).asInteger();
    q.close();
    const TDevidoCompra compra = DevidoDaCompra(FConexao, ACompra);
    // An older purchase's TOTAL_NF is its products' sum, not what the invoice owes: nothing offered.
    const std::optional<Currency> devido = compra.Teto ? std::optional<Currency>(compra.Falta(AFrete)) : std::nullopt;
    // Set before Novo, which copies it into FORNECEDOR. Novo also wipes the purchase tie, so the
    // tie is set again right after.
    IdFornecedor = credor;
    Novo();
    FDaCompra = true;
    FIdCompra = ACompra;
    FOrigem = origem;
    ID_PLANO_CONTA = conta > 0 ? QString::number(conta) : QString();
    NOTAFISCAL = nota;
    // For example, note 1234 gives document 'FRETE-1234' for freight or '1234-001' otherwise.
    DOCUMENTO = AFrete ? QStringLiteral("FRETE-") + nota : nota + QStringLiteral("-001");
    HISTORICO = AFrete ? QStringLiteral("FRETE/DESPESA (NOTA FISCAL DE COMPRA: ") + nota + u')'
                       : QStringLiteral("(NOTA FISCAL DE COMPRA: ") + nota + u')';
    // When nothing is owed, or the total is not the invoice's, VALOR stays empty for the user to
    // type.
    if (devido.has_value() && *devido > Currency(0))
        VALOR = devido->toText(2, false);
    return true;
}

QString TFrmIncluirCtaPagarLogica::MensagemCompraCancelada(const QString& ANota)
{
    return QStringLiteral("A NF-e %1 desta compra foi cancelada pelo fornecedor: não se lançam contas a pagar para ela.")
        .arg(ANota.trimmed());
}

// Builds gravar's refusal text. It names the freight or the invoice's value with its amount, lists
// the payables already entered (that part is left out when there are none), and gives what is
// still missing, stating that nothing was saved.
QString TFrmIncluirCtaPagarLogica::MensagemAcimaDaCompra(bool AFrete, Currency ADevido, const QStringList& ALancadas,
                                                         Currency AFalta)
{
    const QString lancadas = ALancadas.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" e já tem contas a pagar lançadas: ") + ALancadas.join(QStringLiteral("; "));
    return QStringLiteral("%1 desta compra é R$ %2%3. Falta lançar R$ %4: nada foi gravado. Corrija o valor e salve de "
                          "novo (\"Salvar | F5\"), ou cancele (\"Cancelar | F4\").")
        .arg(AFrete ? QStringLiteral("O frete") : QStringLiteral("O valor da nota"), ADevido.toText(2, true), lancadas,
             AFalta.toText(2, true));
}

// Loads only a title of this company. DA_COMPRA is 1 only for a payable tied to a purchase whose
// ORIGEM is not 'FRETE'.
bool TFrmIncluirCtaPagarLogica::Editar(int ACodigo)
{
    Query q(FConexao, QStringLiteral("SELECT DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, NOSSONUMERO, VALOR, FORNECEDOR,\n"
                                     "  ID_PLANO_CONTA, HISTORICO, OBSERVACAO, QUITADO, PROTESTOSTATUS, EMPRESA, TIPO,\n"
                                     "  IIF(COALESCE(IDCOMPRA, 0) > 0 AND TRIM(COALESCE(ORIGEM, '')) <> 'FRETE', 1, 0) AS DA_COMPRA,\n"
                                     "  COALESCE(IDCOMPRA, 0) AS IDCOMPRA, TRIM(COALESCE(ORIGEM, '')) AS ORIGEM\n"
                                     "FROM FIN_CTAPAGAR WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    q.open();
    if (q.eof())
        return false;
    FCodigo = ACodigo;
    DATA = DataDoCampo(q.field(QStringLiteral("DATA")));
    VENCIMENTO = DataDoCampo(q.field(QStringLiteral("VENCIMENTO")));
    NOTAFISCAL = q.field(QStringLiteral("NOTAFISCAL")).asString();
    DOCUMENTO = q.field(QStringLiteral("DOCUMENTO")).asString();
    NOSSONUMERO = q.field(QStringLiteral("NOSSONUMERO")).asString();
    // An older row's fraction of a cent as the settlement window shows it too.
    VALOR = q.field(QStringLiteral("VALOR")).isNull()
                ? QString()
                : TBaixaTitulo::ValorMostrado(FConexao, QStringLiteral("FIN_CTAPAGAR"), ACodigo,
                                              q.field(QStringLiteral("VALOR")).asCurrency())
                      .toText(2, false);
    FORNECEDOR = q.field(QStringLiteral("FORNECEDOR")).asString();
    ID_PLANO_CONTA = q.field(QStringLiteral("ID_PLANO_CONTA")).asString();
    HISTORICO = q.field(QStringLiteral("HISTORICO")).asString();
    OBSERVACAO = q.field(QStringLiteral("OBSERVACAO")).asString();
    QUITADO = q.field(QStringLiteral("QUITADO")).asString();
    PROTESTOSTATUS = q.field(QStringLiteral("PROTESTOSTATUS")).asString();
    EMPRESA = q.field(QStringLiteral("EMPRESA")).asInteger();
    TIPO = q.field(QStringLiteral("TIPO")).asString();
    FDaCompra = q.field(QStringLiteral("DA_COMPRA")).asInteger() == 1;
    FIdCompra = q.field(QStringLiteral("IDCOMPRA")).asInteger();
    FOrigem = q.field(QStringLiteral("ORIGEM")).asString();
    // A non-empty reason means the title is closed. The code and the purchase tie are dropped back
    // to none before the reason is shown.
    const QString motivo = TTravaTitulo::MotivoFechado(QUITADO);
    if (!motivo.isEmpty()) {
        FCodigo = 0;
        FIdCompra = 0;
        FOrigem.clear();
        TSistemaMensagens::Informar(motivo);
        return false;
    }
    return true;
}

// Returns an empty text when no supplier has that code.
QString TFrmIncluirCtaPagarLogica::NomeFornecedor(int ACodigo) const
{
    Query q(FConexao, QStringLiteral("SELECT NOME FROM CAD_FORNECEDOR WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

// Only 'NAO' hides a row, so a null ATIVO counts as active. The pick returns CODIGO; CPF_CNPJ is
// shown but not searched.
TConfigPesquisa TFrmIncluirCtaPagarLogica::PesquisaPessoaAtiva(const QString& tabela)
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT CODIGO, NOME, NOME_FANTASIA, CPF_CNPJ FROM ") + tabela;
    p.Filtro = QStringLiteral("COALESCE(ATIVO, 'SIM') <> 'NAO'");
    p.Ordem = QStringLiteral("NOME");
    p.Campos = {{QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem, true, QString(), 260},
                {QStringLiteral("NOME_FANTASIA"), QStringLiteral("Nome Fantasia"), TTipoBusca::tbContem, true, QString(), 220},
                {QStringLiteral("CODIGO"), QStringLiteral("Código")},
                {QStringLiteral("CPF_CNPJ"), QStringLiteral("CPF/CNPJ"), TTipoBusca::tbSomenteExibir}};
    p.CampoRetorno = QStringLiteral("CODIGO");
    return p;
}

TConfigPesquisa TFrmIncluirCtaPagarLogica::PesquisaFornecedor()
{
    return PesquisaPessoaAtiva(QStringLiteral("CAD_FORNECEDOR"));
}

TConfigPesquisa TFrmIncluirCtaPagarLogica::PesquisaPlanoContas()
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT CODIGO, CODIGO_PLANO, NOME FROM PLANO_CONTAS_DETALHES");
    // Only active analytic accounts, where a null ATIVO counts as active, ordered by their
    // classification.
    p.Filtro = QStringLiteral("TRIM(TIPO) = 'ANALITICA' AND COALESCE(ATIVO, 'SIM') = 'SIM'");
    p.Ordem = QStringLiteral("CODIGO_PLANO");
    p.Campos = {{QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem, true, QString(), 260},
                {QStringLiteral("CODIGO_PLANO"), QStringLiteral("Classificação"), TTipoBusca::tbComecaCom},
                {QStringLiteral("CODIGO"), QStringLiteral("Código")}};
    p.CampoRetorno = QStringLiteral("CODIGO");
    return p;
}

const QString TFrmIncluirCtaPagarLogica::MensagemContaAnalitica = QStringLiteral(
    "Informe uma conta analítica do Plano de Contas (F8 pesquisa): sem ela o título não entra em nenhuma linha do "
    "DRE.");

// Empty, non-numeric, zero or negative codes fail without a query; for example, ' 12 ' parses to
// 12 and 'abc' fails. The query then checks only that the code exists and is analytic.
bool TFrmIncluirCtaPagarLogica::ContaAnalitica(Connection& AConexao, const QString& ACodigo)
{
    bool ok = false;
    const int conta = ACodigo.trimmed().toInt(&ok);
    if (!ok || conta <= 0)
        return false;
    Query q(AConexao, QStringLiteral("SELECT 1 FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :CODIGO AND TRIM(TIPO) = 'ANALITICA'"));
    q.param(QStringLiteral("CODIGO")).setInteger(conta);
    q.open();
    return !q.eof();
}

TCampoEntradaPagar TFrmIncluirCtaPagarLogica::Salvar()
{
    // The checks run in order (document, value, plan account), and the first failure decides the
    // field to focus.
    if (DOCUMENTO.trimmed().isEmpty()) {
        caixa(QStringLiteral("É Obrigatorio o numero do Documento!"));
        return TCampoEntradaPagar::Documento;
    }
    const std::optional<Currency> valor = ValorDoTitulo(VALOR);
    // A value that does not parse returns Valor without a message from this method.
    if (!valor)
        return TCampoEntradaPagar::Valor;
    // With FDaCompra set, an empty account is accepted, because a purchase may have none; any
    // account that is given is still checked. A free title always needs an analytic account.
    if ((!FDaCompra || !ID_PLANO_CONTA.trimmed().isEmpty()) && !ContaAnalitica(FConexao, ID_PLANO_CONTA)) {
        caixa(MensagemContaAnalitica);
        return TCampoEntradaPagar::PlanoConta;
    }
    try {
        gravar(*valor);
    } catch (const TErroBaixa& e) {
        TSistemaMensagens::Informar(e.mensagem());
        // Only TErroBaixa becomes Recusado; any other exception from gravar goes up to the dialog.
        return TCampoEntradaPagar::Recusado;
    }
    return TCampoEntradaPagar::Nenhum;
}

void TFrmIncluirCtaPagarLogica::gravar(Currency AValor)
{
    // Nothing is committed unless the end of this method is reached, so every throw below leaves
    // the guard uncommitted.
    TransactionGuard guarda(FConexao);
    Currency valor = AValor;
    if (FIdCompra > 0) {
        // The purchase first (the order of locks), as it is now: one its supplier cancelled
        // meanwhile gets no new payable.
        Query c(FConexao, QStringLiteral("SELECT NOTAFISCAL, COALESCE(CANCELADA_FORNECEDOR, 'NAO') FROM COMPRAS WHERE "
                                         "CODIGO = :C AND EMPRESA = :EMPRESA WITH LOCK"));
        c.param(QStringLiteral("C")).setInteger(FIdCompra);
        c.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        c.open();
        // Only an insert is refused when the purchase is gone or cancelled; an edit of a payable
        // already tied to it goes on.
        if (c.eof() && Inserindo())
            throw TErroBaixa(QStringLiteral("A compra desta conta a pagar foi excluída: nada foi gravado."));
        if (!c.eof() && c.field(1).asString() == u"SIM" && Inserindo())
            throw TErroBaixa(MensagemCompraCancelada(c.field(0).asString()));
        c.close();
    }
    if (!Inserindo()) {
        // An edit first locks its row as open, then writes the value that
        // TTravaTitulo::ValorEditado returns for the typed amount.
        TTravaTitulo::TravarAberto(FConexao, QStringLiteral("FIN_CTAPAGAR"), FCodigo, FEmpresa);
        valor = TTravaTitulo::ValorEditado(FConexao, QStringLiteral("FIN_CTAPAGAR"), FCodigo, AValor);
    }
    if (FIdCompra > 0) {
        // Every payable of the purchase, read under the purchase's lock every such entry takes:
        // together they never pass what the invoice owes (its freight apart, within the invoice), when
        // the purchase's total is the invoice's.
        // An edit that does not raise its title is let be (an older row may be above already).
        Currency antes;
        // For an edit, antes is the stored value; DevidoDaCompra below excludes this title, so
        // falta is what the other payables leave. For example, with others at 700.00 on a 1,000.00
        // invoice (falta 300.00): raising 400.00 to 450.00 is refused, lowering it to 350.00
        // passes, and raising 200.00 to 250.00 passes.
        if (!Inserindo()) {
            Query v(FConexao, QStringLiteral("SELECT VALOR FROM FIN_CTAPAGAR WHERE CODIGO = :C"));
            v.param(QStringLiteral("C")).setInteger(FCodigo);
            v.open();
            if (!v.eof())
                antes = v.field(0).asCurrency();
        }
        // Freight is told apart by the stored or chosen ORIGEM, not by FDaCompra.
        const bool frete = FOrigem == u"FRETE";
        const TDevidoCompra devido = DevidoDaCompra(FConexao, FIdCompra, FCodigo);
        const Currency falta = devido.Falta(frete);
        if (devido.Teto && valor > antes && valor > falta)
            throw TErroBaixa(MensagemAcimaDaCompra(frete, frete ? devido.Frete : devido.Nota, devido.Lancadas, falta));
    }
    // VALOR_SALDO takes the same parameter as VALOR, so both insert and update reset the balance
    // to the full value.
    const QString colunas = QStringLiteral(
        "DATA = :DATA, VENCIMENTO = :VENCIMENTO, NOTAFISCAL = :NOTAFISCAL, DOCUMENTO = :DOCUMENTO,\n"
        "  NOSSONUMERO = :NOSSONUMERO, VALOR = :VALOR, VALOR_SALDO = :VALOR, FORNECEDOR = :FORNECEDOR, ID_PLANO_CONTA = :ID_PLANO_CONTA,\n"
        "  HISTORICO = :HISTORICO, OBSERVACAO = :OBSERVACAO");
    // The update matches only an open row of this company, via TTravaTitulo::CondicaoAberto.
    Query q(FConexao, Inserindo() ? QStringLiteral(
                                        "INSERT INTO FIN_CTAPAGAR (DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, NOSSONUMERO,\n"
                                        "  VALOR, VALOR_SALDO, FORNECEDOR, ID_PLANO_CONTA, HISTORICO, OBSERVACAO,\n"
                                        "  QUITADO, PROTESTOSTATUS, EMPRESA, TIPO, IDCOMPRA, ORIGEM)\n"
                                        "VALUES (:DATA, :VENCIMENTO, :NOTAFISCAL, :DOCUMENTO, :NOSSONUMERO, :VALOR,\n"
                                        "  :VALOR, :FORNECEDOR, :ID_PLANO_CONTA, :HISTORICO, :OBSERVACAO, :QUITADO,\n"
                                        "  :PROTESTOSTATUS, :EMPRESA, :TIPO, :IDCOMPRA, :ORIGEM)")
                                  : QStringLiteral("UPDATE FIN_CTAPAGAR SET ") + colunas +
                                        QStringLiteral("\nWHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA AND ") +
                                        TTravaTitulo::CondicaoAberto);
    LigarData(q, QStringLiteral("DATA"), DATA);
    LigarData(q, QStringLiteral("VENCIMENTO"), VENCIMENTO);
    q.param(QStringLiteral("NOTAFISCAL")).setString(NOTAFISCAL);
    q.param(QStringLiteral("DOCUMENTO")).setString(DOCUMENTO);
    q.param(QStringLiteral("NOSSONUMERO")).setString(NOSSONUMERO);
    q.param(QStringLiteral("VALOR")).setCurrency(valor);
    LigarCodigo(q, QStringLiteral("FORNECEDOR"), FORNECEDOR);
    LigarCodigo(q, QStringLiteral("ID_PLANO_CONTA"), ID_PLANO_CONTA);
    q.param(QStringLiteral("HISTORICO")).setString(HISTORICO);
    q.param(QStringLiteral("OBSERVACAO")).setString(OBSERVACAO);
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    // Status, type and purchase tie are written only on insert; an edit never changes them.
    if (Inserindo()) {
        q.param(QStringLiteral("QUITADO")).setString(QUITADO);
        q.param(QStringLiteral("PROTESTOSTATUS")).setString(PROTESTOSTATUS);
        q.param(QStringLiteral("TIPO")).setString(TIPO);
        // Tied to its purchase, the payable is the purchase's money: the income statement counts
        // the posted purchase by its invoice's value and leaves this payment out.
        if (FIdCompra > 0) {
            q.param(QStringLiteral("IDCOMPRA")).setInteger(FIdCompra);
            q.param(QStringLiteral("ORIGEM")).setString(FOrigem);
        } else {
            q.param(QStringLiteral("IDCOMPRA")).setNull();
            q.param(QStringLiteral("ORIGEM")).setNull();
        }
    } else {
        q.param(QStringLiteral("CODIGO")).setInteger(FCodigo);
    }
    q.execute();
    // Any row count other than 1 on an update means no open row matched, and the transaction is
    // left uncommitted.
    if (!Inserindo() && q.rowsAffected() != 1)
        throw TErroBaixa(TTravaTitulo::MensagemNaoGravado);
    Checkpoint::reach(QStringLiteral("pagar.incluir.gravado"));
    // The single commit point of the save.
    guarda.commit();
}
