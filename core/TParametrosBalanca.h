#pragma once

// The serial scale's settings of this computer, read from the scale settings file by
// TInfFile::GetConfigBalanca; the company session owns the instance.

#include <QString>

class TParametrosBalanca
{
public:
    [[nodiscard]] const QString& BalancaModelo() const { return FBalancaModelo; }
    void setBalancaModelo(const QString& v) { FBalancaModelo = v; }
    [[nodiscard]] const QString& BalancaPorta() const { return FBalancaPorta; }
    void setBalancaPorta(const QString& v) { FBalancaPorta = v; }
    // Milliseconds.
    [[nodiscard]] int BalancaTimeOut() const { return FBalancaTimeOut; }
    void setBalancaTimeOut(int v) { FBalancaTimeOut = v; }
    // Baud rate.
    [[nodiscard]] int BalancaVelocidade() const { return FBalancaVelocidade; }
    void setBalancaVelocidade(int v) { FBalancaVelocidade = v; }
    // The weight-barcode mask.
    [[nodiscard]] const QString& BalancaMascara() const { return FBalancaMascara; }
    void setBalancaMascara(const QString& v) { FBalancaMascara = v; }

private:
    QString FBalancaModelo = QStringLiteral("balNenhum");
    QString FBalancaPorta;
    int FBalancaTimeOut = 0;
    int FBalancaVelocidade = 0;
    QString FBalancaMascara;
};
