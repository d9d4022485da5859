#pragma once

// The safe window without a screen: the chosen company, its open safe, the safe's conferred cash
// movements and their totals, the closed registers waiting for their conference and the counting
// rows of the one being conferred, and the acts of the window (closing, conferring, confirming,
// going back), each asked, checked against the user's rights and told as the window shows it.
// The opening and the transfer are dialogs of their own; the window asks the rights here first.

#include <functional>
#include <memory>

#include <QList>
#include <QString>

#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "platform/money/Currency.h"

class Connection;
class QueryModel;
class TModeloConferencia;

class TFrmCofreLogica
{
public:
    // ANomeUsuario is the logged-in user's name the questions and histories carry.
    TFrmCofreLogica(Connection& AConexao, int AEmpresa, int AUsuario, const QString& ANomeUsuario,
                    const QString& ATerminal);
    ~TFrmCofreLogica();

    // The rights test of the window ("INCLUIR", "ALTERAR"); without one every act is allowed.
    std::function<bool(const QString&)> Permissao;

    // QryFilial: "(1) LOJA (CIDADE)" by company number.
    [[nodiscard]] QList<TFilial> Filiais() const;
    [[nodiscard]] int Empresa() const { return FEmpresa; }
    void DefinirEmpresa(int AEmpresa) { FEmpresa = AEmpresa; }

    // Re-reads the company's open safe; its CODIGO, 0 when none (the opening button shows then,
    // the closing button otherwise).
    int AtualizarBotoesCofre();
    [[nodiscard]] int Cofre() const { return FCofre; }
    // The three grids and the totals again; a failing query is skipped (and logged).
    void AtualizarCofre();
    // "Crédito", "Débito" and "Saldo" of the safe's conferred cash movements.
    [[nodiscard]] Currency Credito() const { return FCredito; }
    [[nodiscard]] Currency Debito() const { return FDebito; }
    [[nodiscard]] Currency Saldo() const { return FCredito - FDebito; }
    // "###,##0.00".
    [[nodiscard]] static QString Texto(Currency AValor);

    [[nodiscard]] QueryModel& QryValoresCofre() const { return *FValores; }
    [[nodiscard]] QueryModel& QryCaixaFechado() const { return *FCaixas; }
    [[nodiscard]] TModeloConferencia& QryConfereCofre() const { return *FConferencia; }

    // The opening button and the transfer: true with the right to include, else told.
    [[nodiscard]] bool PodeAbrirCofre() const;
    [[nodiscard]] bool PodeTransferir() const;
    // The closing button: asked, posted, told (refused while a conference is pending). True when
    // the safe closed.
    bool FecharCofre();
    // "Conferir Caixa" on row ALinha of QryCaixaFechado: true when the counting page shows.
    bool ConferirCaixa(int ALinha);
    // "Confirmar": asked, the counted rows posted; true when back on the registers page.
    bool ConfirmarConferencia();
    // "Voltar": the pending conference removed; true when back on the registers page.
    bool Voltar();
    [[nodiscard]] int IDCaixaConferencia() const { return FIDCaixaConferencia; }

private:
    [[nodiscard]] bool pode(const QString& ADireito) const;
    void reabrir(QueryModel& AModelo, const char* ANome);
    void lerTotais();

    Connection& FConexao;
    int FEmpresa = 0;
    int FUsuario = 0;
    QString FNomeUsuario;
    QString FTerminal;
    int FCofre = 0;
    int FIDCaixaConferencia = 0;
    // The safe the conference in progress was written into.
    int FCofreConferencia = 0;
    Currency FCredito;
    Currency FDebito;
    std::unique_ptr<QueryModel> FValores;
    std::unique_ptr<QueryModel> FCaixas;
    std::unique_ptr<TModeloConferencia> FConferencia;
};
