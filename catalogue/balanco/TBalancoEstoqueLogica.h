#pragma once

// The rules of the stock count window, apart from its screen: which count is shown (the
// company's open one, else its last closed one), the product search of the entries, the entries
// themselves, and the four actions on a count: open a new one, finalise it into stock
// adjustments, reverse it, delete it. Finalising and reversing post every movement and the
// header's new status in the connection's one transaction, so a count moves the stock whole or
// not at all. Messages go through the message service; the window answers the dialogs.

#include <optional>

#include <QDate>
#include <QString>
#include <QList>
#include <QPair>
#include <QTime>

#include "platform/money/Currency.h"

class Connection;
class EditBuffer;
class QObject;

// The header of a count being opened, as the new-count dialog shows and edits it.
struct TNovoBalanco
{
    int Empresa = 0;
    QString NomeEmpresa;
    QDate Data;
    QTime Hora;
    // 'BASICO' or 'COMPLETO'.
    QString Tipo = QStringLiteral("COMPLETO");
};

// What the rules ask of the window (tests script it).
class IBalancoJanela
{
public:
    virtual ~IBalancoJanela() = default;
    // The new-count dialog on the header; false when cancelled.
    virtual bool EditarNovoBalanco(TNovoBalanco& ADados) = 0;
    // The quantity dialog; nothing when cancelled.
    virtual std::optional<Currency> PedirQuantidade() = 0;
    // The search of the company's closed counts; the chosen CODIGO, or nothing.
    virtual std::optional<int> EscolherBalancoFechado(Connection& AConexao, int AEmpresa) = 0;
    // A posting runs (true) or ended (false): the window's actions follow it.
    virtual void Ocupado(bool AOcupado) = 0;
    // The state was loaded again: pages, grids and focus follow it.
    virtual void EstadoCarregado() = 0;
};

class TBalancoEstoqueLogica
{
public:
    // The counts of AEmpresa, entered by the session user (id and name).
    TBalancoEstoqueLogica(Connection& AConexao, IBalancoJanela& AJanela, int AEmpresa, int AUsuario,
                          QString ANomeUsuario, QObject* ADono = nullptr);
    ~TBalancoEstoqueLogica();
    TBalancoEstoqueLogica(const TBalancoEstoqueLogica&) = delete;
    TBalancoEstoqueLogica& operator=(const TBalancoEstoqueLogica&) = delete;

    // The quantity typed in the quantity dialog: empty is 1 (a bare Enter counts one piece), 0
    // and anything above as typed to three decimals (0 records a product that is missing);
    // nothing for unreadable text and for a negative quantity.
    [[nodiscard]] static std::optional<Currency> LerQuantidade(const QString& ATexto);
    // The search term: the trimmed text after the first "*" (the whole text without one).
    [[nodiscard]] static QString TermoPesquisa(const QString& ATexto);

    // The company's open count, else its last closed one (highest CODIGO), and its header and
    // items; then the window's EstadoCarregado.
    void CarregarEstado();
    // The products matching the search text (active products of the company, by reference or
    // barcode for a term of digits, else by description or reference).
    void Pesquisar(const QString& ATexto);
    // Entry of the current product of the search (Enter or double click); true when written.
    bool AdicionarEntrada();

    // A second terminal's count opened first: what F2 tells instead of opening another.
    [[nodiscard]] static QString MsgBalancoEmOutroTerminal();
    // Two or more counts of the company open at once (left by an older version; while they are,
    // the database could not make its one-open-count index): each named as "nº 3 de 01/02/2026",
    // with the keys that close them.
    [[nodiscard]] static QString MsgBalancosAbertos(const QList<QPair<int, QDate>>& ABalancos);
    // A reversal would open a count while another of the company (nº ABalanco; 0: one another
    // terminal has not committed yet) is open.
    [[nodiscard]] static QString MsgEstornoComOutroAberto(int ABalanco);
    void NovoBalanco();
    void Finalizar();
    void Estornar();
    // The postings of Finalizar and Estornar once confirmed (the open, resp. closed, count
    // shown); true when committed.
    bool FinalizarConfirmado();
    bool EstornarConfirmado();
    void Excluir();
    void ProcurarFechado();

    [[nodiscard]] bool BalancoAberto() const { return FBalancoAberto; }
    [[nodiscard]] int IDBalanco() const { return FIDBalanco; }
    [[nodiscard]] const QString& StatusBalanco() const { return FStatusBalanco; }
    [[nodiscard]] Currency QTD() const { return FQTD; }
    [[nodiscard]] int Empresa() const { return FEmpresa; }
    [[nodiscard]] bool Processando() const { return FProcessando; }

    // The header of the count shown, its items (VIEW_BALANCO_ESTOQUE) and the search result.
    EditBuffer* QryBalanco = nullptr;
    EditBuffer* QryItens = nullptr;
    EditBuffer* QryProduto = nullptr;

private:
    // Stock of the count moved by 'FECHAMENTO' (per product, the counted quantity less the stock
    // when it was first counted, entered or taken out: the sales and purchases made since stay)
    // or 'ESTORNO' (those same differences taken back), in the caller's transaction; false when
    // the count has no items. Raises on any failure.
    bool Postar(const QString& AAcao, const QString& ADescricao);
    // The header and items of IDBalanco as StatusBalanco; then the window's EstadoCarregado.
    void AbrirCabecalho();
    void InserirItensNaoContados();
    // The count's header locked on the open transaction; true when it is still open.
    bool TravarAberto();
    // The header's new status, from the status expected (raises when another terminal changed it).
    void AtualizarCabecalho(bool AFechar);
    bool PostarContagem(bool AFechar);
    // The company's open counts (code, date), by code.
    [[nodiscard]] QList<QPair<int, QDate>> BalancosAbertos();
    void Avisar(const QString& AMensagem, const QString& ATitulo) const;
    [[nodiscard]] QString TituloUsuario() const;
    [[nodiscard]] QString Tipo() const;

    Connection& FConexao;
    IBalancoJanela& FJanela;
    int FEmpresa = 0;
    int FUsuario = 0;
    QString FNomeUsuario;
    bool FBalancoAberto = false;
    int FIDBalanco = 0;
    QString FStatusBalanco;
    Currency FQTD;
    bool FProcessando = false;
};
