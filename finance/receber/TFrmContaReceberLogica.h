#pragma once

// The rules of the receivables browser: every customer with "<Todos os Clientes>" first, the
// company's open titles of one customer or of all, a customer's settled titles and the products
// he bought, the buttons each page enables for a specific customer, and what each action needs
// before its window opens (the right, a specific customer, a row, the user's open register).
// The customer key stays empty until one is chosen. The window (TFrmContaReceber) wires its
// widgets to it.

#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QString>

#include "finance/receber/TEntradasSemValorPago.h"

class Connection;
class QueryModel;

struct TClienteLista
{
    int CODIGO = 0;
    QString TEXTO;
};

struct TBotoesContaReceber
{
    bool Incluir = false;
    bool Editar = false;
    bool Baixar = false;
    bool Estornar = false;
    bool Visualizar = false;
};

class TFrmContaReceberLogica
{
public:
    enum class TPagina { Carteira, Historico, Produtos };

    static const QString TextoTodos;

    // The rights are kept under AFuncionalidade (the window's component name).
    TFrmContaReceberLogica(Connection& AConexao, int AEmpresa, QString AFuncionalidade);
    ~TFrmContaReceberLogica();

    void CarregarClientes();
    [[nodiscard]] const std::vector<TClienteLista>& Clientes() const { return FClientes; }
    // The list's place of a code; -1 when it is not listed.
    [[nodiscard]] int IndiceDoCliente(int ACodigo) const;

    // The three statements, as the lists run them.
    [[nodiscard]] static QString SqlAbertos();
    [[nodiscard]] static QString SqlBaixados();
    [[nodiscard]] static QString SqlProdutos();

    // The customer chosen (0 for all) and the list's text of it.
    void DefinirCliente(int ACodigo, const QString& ATexto);
    [[nodiscard]] std::optional<int> Cliente() const { return FCliente; }
    [[nodiscard]] QString TextoCliente() const { return FTextoCliente; }
    // A key above 0 whose text is not "<Todos os Clientes>".
    [[nodiscard]] bool Especifico() const;

    // The open list when a key is chosen; the settled titles and the products for a specific key.
    void AbrirTitulos();
    [[nodiscard]] QueryModel& Abertos() const { return *FAbertos; }
    [[nodiscard]] QueryModel& Baixados() const { return *FBaixados; }
    [[nodiscard]] QueryModel& Produtos() const { return *FProdutos; }

    void DefinirPagina(TPagina APagina) { FPagina = APagina; }
    [[nodiscard]] TPagina Pagina() const { return FPagina; }
    [[nodiscard]] TBotoesContaReceber Botoes() const;

    // The title of a row of the open or settled list; empty without one.
    [[nodiscard]] std::optional<int> TituloDaLinha(bool AQuitados, int ALinha) const;

    // The checks before each action, told; True when the window may open. Incluir needs the
    // right to include and a specific customer; Editar the right to change, a specific customer
    // and an open title; Baixar the right to change and the user's open register (ACaixa);
    // Estornar the right to delete and the open register.
    [[nodiscard]] bool PodeIniciarInclusao() const;
    [[nodiscard]] bool PodeIniciarEdicao() const;
    [[nodiscard]] bool PodeIniciarBaixa(int& ACaixa) const;
    // As the payables' (TFrmContaPagarLogica::PodeIniciarEstorno): a title received into a bank
    // account or with no destination is reversed without a register.
    [[nodiscard]] bool PodeIniciarEstorno(int& ACaixa, int ATitulo = 0) const;

    // The company's counter down payments with a fraction of a cent and no amount received
    // (TEntradasSemValorPago), read again; the notice over the lists names them and the key that
    // corrects them (empty when there is none).
    void CarregarEntradasSemValorPago();
    [[nodiscard]] const QList<TEntradaSemValorPago>& EntradasSemValorPago() const { return FEntradas; }
    [[nodiscard]] QString AvisoEntradasSemValorPago() const;
    // "F9 | Corrigir Entradas": the right to change, the question naming each one as it becomes
    // (asked before anything is written), then each corrected in its own transaction; the result
    // told, the list read again. True when one was corrected.
    bool CorrigirEntradasSemValorPago();

private:
    [[nodiscard]] bool temDireito(const QString& ADireito, const QString& AMensagem) const;
    [[nodiscard]] static int linhas(const QueryModel& AModelo);

    Connection& FConexao;
    int FEmpresa = 0;
    QString FFuncionalidade;
    std::optional<int> FCliente;
    QString FTextoCliente;
    TPagina FPagina = TPagina::Carteira;
    std::vector<TClienteLista> FClientes;
    std::unique_ptr<QueryModel> FAbertos;
    std::unique_ptr<QueryModel> FBaixados;
    std::unique_ptr<QueryModel> FProdutos;
    QList<TEntradaSemValorPago> FEntradas;
};
