/*
 * Keeps the sales order list of the session company: a period, a status tab, a search on the
 * chosen column and that column's sort build one query against VIEW_PEDIDOSVENDAS, whose rows,
 * selection and total are kept in FLinhas, FSelecionado and FTotal. The window writes Inicio, Fim,
 * Status and Localizar and then calls PesquisarPedidos, Atualizar or EscolherColuna. Each action
 * checks the user's rights for the form, and changing or cancelling an order also re-reads it
 * inside a transaction through TPedidoDaVenda, so a state change made after the list was read
 * refuses the action. After a refusal or a cancellation the list is read again.
 */
#include "pos/pedidos/TFrmPedidoVendasLogica.h"

#include <optional>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "pos/caixa/ConsultasCaixa.h"
#include "pos/pedidos/TPedidoDaVenda.h"

namespace {

const QString Asc = QStringLiteral(" ASC");
const QString Desc = QStringLiteral(" DESC");

int EmpresaAtual()
{
    // Without a company session the query filters by company 0.
    return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

QString TextoData(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A period box without a digit is empty.
bool DataVazia(const QString& t)
{
    // Any digit makes the box count as filled; "__/__/____" from the mask counts as empty.
    for (const QChar c : t)
        if (c.isDigit())
            return false;
    return true;
}

// The status each tab lists, and the ORDER BY of each column: fixed texts,
// never typed ones.
const char* const StatusDaAba[] = {"ABERTO", "FATURADO", "CANCELADO"};
const char* const OrdemDaColuna[] = {" order by Pm.CODIGO", " order by Pm.DATA_PEDIDO", " order by PM.CLIENTE_NOME",
                                     " order by Pm.VLR_TOTAL"};

QString MensagemStatus(const QString& AStatus)
{
    // Any status other than FATURADO gets the already-cancelled message, including a status that
    // is still ABERTO.
    return AStatus == u"FATURADO" ? QStringLiteral("Pedido de Venda está FATURADO, não pode mais "
                                                   "ser cancelado!")
                                  : QStringLiteral("Pedido de Venda já está CANCELADO!");
}

} // namespace

// The default period runs from the first day of the current month to today, both taken from Clock.
TFrmPedidoVendasLogica::TFrmPedidoVendasLogica(TdmConexao& ADm) : vOrdem(Asc), FDm(ADm)
{
    const QDate hoje = Clock::today();
    Inicio = TextoData(QDate(hoje.year(), hoje.month(), 1));
    Fim = TextoData(hoje);
    FLabelTotal = QStringLiteral("TOTAL  |");
}

QString TFrmPedidoVendasLogica::TituloColuna(int AColuna)
{
    switch (AColuna) {
    case colNumero:
        return QStringLiteral("Nº Pedido");
    case colData:
        return QStringLiteral("Dt. Emissão");
    case colCliente:
        return QStringLiteral("Cliente");
    default:
        return QStringLiteral("Total");
    }
}

QString TFrmPedidoVendasLogica::TituloExibido(int AColuna) const
{
    // The sorted column's title is marked with ">> ", which is how the grid shows the active
    // search and sort column.
    return AColuna == idx ? QStringLiteral(">> ") + TituloColuna(AColuna) : TituloColuna(AColuna);
}

QString TFrmPedidoVendasLogica::LegendaLocalizar() const
{
    return QStringLiteral("F6 | Localizar <<") + TituloColuna(idx) + QStringLiteral(">> ");
}

bool TFrmPedidoVendasLogica::TeclaAceita(QChar AChar) const
{
    // Backspace, Tab, Enter and Esc always pass, so the box can still be edited and left whichever
    // column is chosen.
    if (AChar == u'\b' || AChar == u'\t' || AChar == u'\r' || AChar == QChar(27))
        return true;
    if (idx == colNumero)
        return AChar >= u'0' && AChar <= u'9';
    // The total column takes digits and the decimal comma only, matching the text
    // Currency::tryFromText reads.
    if (idx == colTotal)
        return (AChar >= u'0' && AChar <= u'9') || AChar == u',';
    return true;
}

bool TFrmPedidoVendasLogica::TemDireito(const char* ADireito) const
{
    // Without a user session every right is refused.
    if (!SessaoUsuario)
        return false;
    const QString codigo = QString::fromLatin1(CodigoFormulario);
    const QByteArray d(ADireito);
    if (d == "INCLUIR")
        return SessaoUsuario->PodeIncluirForm(codigo);
    if (d == "ALTERAR")
        return SessaoUsuario->PodeAlterarForm(codigo);
    if (d == "EXCLUIR")
        return SessaoUsuario->PodeExcluirForm(codigo);
    // Any name other than the three above falls back to the print right.
    return SessaoUsuario->PodeImprimirForm(codigo);
}

bool TFrmPedidoVendasLogica::PesquisarPedidos()
{
    // An empty period is refused before any parse, so the list keeps its previous rows.
    if (DataVazia(Inicio) || DataVazia(Fim)) {
        TSistemaMensagens::Informar(QStringLiteral("Informe o período de consulta"));
        return false;
    }
    QDate inicio;
    QDate fim;
    for (const QString* t : {&Inicio, &Fim}) {
        const QDate d = QDate::fromString(t->trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) {
            TSistemaMensagens::Informar(QStringLiteral("Erro na conversão de data: ") +
                                        QStringLiteral("'%1' não é uma data válida").arg(t->trimmed()));
            return false;
        }
        (t == &Inicio ? inicio : fim) = d;
    }
    try {
        Ler(inicio, fim);
    } catch (const std::exception& e) {
        TSistemaMensagens::Informar(QStringLiteral("Erro ao executar consulta: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
    return true;
}

void TFrmPedidoVendasLogica::Ler(const QDate& AInicio, const QDate& AFim)
{
    vSql = QStringLiteral(" SELECT PM.* FROM VIEW_PEDIDOSVENDAS PM where "
                          "(PM.TIPO IN ('VENDA','PEDIDO')) /*where*/ /*ordem*/");
    // The end day is whole whatever the column's type: before the next day.
    QString condicoes = QStringLiteral(" AND PM.EMPRESA = :EMPRESA and PM.DATA_PEDIDO >= :INICIO "
                                       "and PM.DATA_PEDIDO < :FIM");
    const QString texto = Localizar.trimmed();
    std::optional<int> numero;
    std::optional<Currency> valor;
    QString nome;
    bool legivel = true;
    // A search text the chosen column cannot read (for example "12a" on the number column) leaves
    // legivel false, and the list comes back empty with a total of 0 instead of ignoring the
    // filter.
    if (!texto.isEmpty()) {
        if (idx == colNumero) {
            bool ok = false;
            const int n = texto.toInt(&ok);
            legivel = ok;
            if (ok) {
                numero = n;
                condicoes += QStringLiteral(" and pm.CODIGO = :NUMERO");
            }
        } else if (idx == colCliente) {
            nome = texto;
            condicoes += QStringLiteral(" and pm.CLIENTE_NOME like :NOME ESCAPE '\\'");
        } else if (idx == colTotal) {
            valor = Currency::tryFromText(texto);
            legivel = valor.has_value();
            if (legivel)
                condicoes += QStringLiteral(" and pm.VLR_TOTAL >= :VALOR");
        }
    }
    // The status and ORDER BY come from the fixed tables with the indexes clamped, so an
    // out-of-range tab or column still gives valid SQL.
    condicoes += QStringLiteral(" and Pm.STATUS = '%1'").arg(QString::fromLatin1(StatusDaAba[qBound(0, Status, 2)]));
    condicoes += QString::fromLatin1(OrdemDaColuna[qBound(0, idx, 3)]) + (vOrdem == Desc ? Desc : Asc);
    vSql.replace(QStringLiteral("/*where*/"), condicoes);

    QList<TLinha> linhas;
    if (legivel) {
        Query q(FDm.DBConexao, vSql);
        q.param(QStringLiteral("EMPRESA")).setInteger(EmpresaAtual());
        q.param(QStringLiteral("INICIO")).setDate(TDateTime::fromDate(AInicio));
        // The end day is sent as the following day and compared with <, so an order stamped at any
        // hour of the last day is listed.
        q.param(QStringLiteral("FIM")).setDate(TDateTime::fromDate(AFim.addDays(1)));
        if (numero)
            q.param(QStringLiteral("NUMERO")).setInteger(*numero);
        if (!nome.isEmpty()) {
            // The prefix match with the typed % and _ taken literally.
            QString termo = nome;
            // Backslash is escaped first so the escapes added next are not doubled: "50%_A"
            // becomes "50\%\_A" and then the prefix pattern "50\%\_A%".
            termo.replace(u'\\', QStringLiteral("\\\\"))
                .replace(u'%', QStringLiteral("\\%"))
                .replace(u'_', QStringLiteral("\\_"));
            q.param(QStringLiteral("NOME")).setString(termo + u'%');
        }
        if (valor)
            q.param(QStringLiteral("VALOR")).setCurrency(*valor);
        for (q.open(); !q.eof(); q.next()) {
            TLinha l;
            l.CODIGO = q.field(QStringLiteral("CODIGO")).asInteger();
            l.DATA_PEDIDO = q.field(QStringLiteral("DATA_PEDIDO")).asDateTime().date();
            l.CLIENTE_NOME = q.field(QStringLiteral("CLIENTE_NOME")).asString();
            l.VLR_TOTAL = q.field(QStringLiteral("VLR_TOTAL")).asCurrency();
            l.STATUS = q.field(QStringLiteral("STATUS")).asString();
            linhas.append(l);
        }
    }
    // The selection follows the order, not the row: if order 57 was at row 3 and is now at row 1,
    // row 1 is selected; if it is gone, row 0 is selected, and -1 when the list is empty.
    const int antes = PedidoSelecionado();
    FLinhas = linhas;
    FSelecionado = FLinhas.isEmpty() ? -1 : 0;
    for (int i = 0; i < FLinhas.size() && antes > 0; ++i)
        if (FLinhas[i].CODIGO == antes)
            FSelecionado = i;
    FTotal = Currency();
    for (const TLinha& l : FLinhas)
        FTotal += l.VLR_TOTAL;
    FLabelTotal = QStringLiteral("TOTAL  | ") + FTotal.toText(2);
}

void TFrmPedidoVendasLogica::EscolherColuna(int AColuna)
{
    if (AColuna < colNumero || AColuna > colTotal)
        return;
    Localizar.clear();
    // A click on the sorted column while it is ascending turns it descending; any other click,
    // including a second click on a descending column or a click on another column, sorts
    // ascending.
    vOrdem = (AColuna != idx || vOrdem != Asc) ? Asc : Desc;
    idx = AColuna;
    PesquisarPedidos();
}

bool TFrmPedidoVendasLogica::Atualizar()
{
    return PesquisarPedidos();
}

void TFrmPedidoVendasLogica::Selecionar(int ALinha)
{
    if (ALinha >= 0 && ALinha < FLinhas.size())
        FSelecionado = ALinha;
}

void TFrmPedidoVendasLogica::Anterior()
{
    Selecionar(FSelecionado - 1);
}

void TFrmPedidoVendasLogica::Proximo()
{
    Selecionar(FSelecionado + 1);
}

int TFrmPedidoVendasLogica::PedidoSelecionado() const
{
    // 0 stands for no order, for an empty list or a selection out of range; the Pode... checks
    // test for it.
    return FSelecionado >= 0 && FSelecionado < FLinhas.size() ? FLinhas[FSelecionado].CODIGO : 0;
}

bool TFrmPedidoVendasLogica::PodeNovo()
{
    if (TemDireito("INCLUIR"))
        return true;
    TSistemaMensagens::Avisar(QStringLiteral("Usuário sem permissão para incluir pedidos."));
    return false;
}

bool TFrmPedidoVendasLogica::PodeAlterar()
{
    if (PedidoSelecionado() <= 0)
        return false;
    // The status first comes from the list as read, so an order listed as billed or cancelled is
    // refused without a transaction.
    const QString status = FLinhas[FSelecionado].STATUS;
    if (status == u"FATURADO") {
        TSistemaMensagens::Informar(QStringLiteral("Não é possível alterar Pedido Faturado!"));
        return false;
    }
    if (status == u"CANCELADO") {
        TSistemaMensagens::Informar(QStringLiteral("Não é possível alterar Pedido Cancelado!"));
        return false;
    }
    if (!TemDireito("ALTERAR")) {
        TSistemaMensagens::Avisar(QStringLiteral("Usuário sem permissão para alterar pedidos."));
        return false;
    }
    // The row as it stands, under the lock the editor's writes take: an order a sale took since
    // the list was read is refused with that sale's number. The transaction ends before the
    // refusal is shown.
    const int pedido = PedidoSelecionado();
    QString recusa;
    try {
        // The callback always returns false on this check path, and the refusal text is only shown
        // after ExecutarPostagem has returned.
        ConsultasCaixa::ExecutarPostagem(FDm.DBConexao, [&](Transaction& transacao) {
            recusa = TPedidoDaVenda::RecusaAlterar(FDm.DBConexao, &transacao, EmpresaAtual(), pedido);
            return false;
        });
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
        return false;
    }
    if (!recusa.isEmpty()) {
        TSistemaMensagens::Informar(recusa);
        // After a refusal the list is read again so the grid shows the order's current state.
        PesquisarPedidos();
        return false;
    }
    return true;
}

bool TFrmPedidoVendasLogica::PodeVisualizar() const
{
    return PedidoSelecionado() > 0;
}

bool TFrmPedidoVendasLogica::PodeImprimir()
{
    if (PedidoSelecionado() <= 0) {
        TSistemaMensagens::Informar(QStringLiteral("Sem dados para imprimir."));
        return false;
    }
    if (!TemDireito("IMPRIMIR")) {
        TSistemaMensagens::Avisar(QStringLiteral("Usuário sem permissão para imprimir pedidos."));
        return false;
    }
    return true;
}

bool TFrmPedidoVendasLogica::Cancelar()
{
    // An order without items is cancelled as any other: nothing holds it open.
    const int pedido = PedidoSelecionado();
    if (pedido <= 0)
        return false;
    const QString status = FLinhas[FSelecionado].STATUS;
    if (status == u"FATURADO" || status == u"CANCELADO") {
        TSistemaMensagens::Informar(MensagemStatus(status));
        return false;
    }
    if (!TemDireito("EXCLUIR")) {
        TSistemaMensagens::Avisar(QStringLiteral("Usuário sem permissão para cancelar pedidos."));
        return false;
    }
    if (!TSistemaMensagens::Perguntar(QStringLiteral("Tem certeza que CANCELAR PEDIDO?"),
                                      QStringLiteral("Confirmação")))
        return false;

    // The order row locked, then the open-sale check and the update guarded by
    // the stored status in the same transaction: an order a terminal has just
    // invoiced or taken into a sale stays.
    QString recusa;
    try {
        ConsultasCaixa::ExecutarPostagem(FDm.DBConexao, [&](Transaction& transacao) {
            // A sale that carries the order (open, an NF-e draft, waiting for the authority, or in
            // force and not billed yet) keeps it: the rule every import and billing asks.
            const TPedidoDaVenda::TPedidoTravado travado =
                TPedidoDaVenda::Travar(FDm.DBConexao, &transacao, EmpresaAtual(), pedido, 0);
            const QString guardado = travado.Status;
            // Only an order still ABERTO that a sale carries is refused here; any other stored
            // status goes on to the guarded update, which then changes no row.
            if (guardado == u"ABERTO" && travado.VendaSegura > 0) {
                recusa = TPedidoDaVenda::MensagemSeguroPor(pedido, travado);
                return false;
            }
            Query q(FDm.DBConexao, QStringLiteral("UPDATE PEDIDOS SET STATUS = 'CANCELADO' "
                                                  "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"
                                                  " AND STATUS = 'ABERTO'"));
            q.setTransaction(&transacao);
            q.param(QStringLiteral("CODIGO")).setInteger(pedido);
            q.param(QStringLiteral("EMPRESA")).setInteger(EmpresaAtual());
            q.execute();
            // No row changed means the stored status was no longer ABERTO, and the message is
            // chosen from the status read under the lock.
            if (q.rowsAffected() == 0) {
                recusa = MensagemStatus(guardado);
                return false;
            }
            // True is returned only after one row was updated; every refusal returns false.
            return true;
        });
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
        return false;
    }
    if (!recusa.isEmpty()) {
        TSistemaMensagens::Informar(recusa);
        PesquisarPedidos();
        return false;
    }
    TSistemaMensagens::Informar(QStringLiteral("Pedido Cancelado Com Sucesso!"));
    // The list is read again, so the cancelled order leaves the open tab.
    PesquisarPedidos();
    return true;
}
