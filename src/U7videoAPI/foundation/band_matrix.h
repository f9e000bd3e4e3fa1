#pragma once

#include <vector>

namespace tkspline::internal {

/// A square matrix that is zero outside a band around its diagonal. Only elements inside the band exist.
class band_matrix {
public:
    band_matrix(int dim, int upperCount, int lowerCount) { resize(dim, upperCount, lowerCount); }
    /// Elements that remain keep their values; new ones are 0.
    void resize(int dim, int upperCount, int lowerCount);
    int dim() const { return static_cast<int>(m_upper.front().size()); }

    double& operator()(int i, int j) { return j >= i ? m_upper[j - i][i] : m_lower[i - j][i]; }
    double operator()(int i, int j) const { return j >= i ? m_upper[j - i][i] : m_lower[i - j][i]; }
    /// The inverse of row i's diagonal element before the decomposition.
    double& saved_diag(int i) { return m_lower[0][i]; }
    double saved_diag(int i) const { return m_lower[0][i]; }

    /// In place and without pivoting, so no pivot may be 0.
    void lu_decompose();
    std::vector<double> l_solve(const std::vector<double>& b) const;
    std::vector<double> r_solve(const std::vector<double>& b) const;
    std::vector<double> lu_solve(const std::vector<double>& b, bool is_lu_decomposed = false);

private:
    int first_column(int row) const;
    int last_column(int row) const;

    /// By distance from the diagonal, then by row.
    std::vector<std::vector<double>> m_upper;
    std::vector<std::vector<double>> m_lower;
};

} // namespace tkspline::internal
